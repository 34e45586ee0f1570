#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnelo::w3c {

struct Outcome {
    std::string category;
    std::string name;
    bool passed = false;
    bool syntax = false; // a syntax test rather than an evaluation test
    std::string reason;  // why it failed
};

// Every category in which all tests pass; entailment and SERVICE are left out on purpose (no
// reasoner, no federation).
// clang-format off
inline const std::vector<std::string> passing_categories = {
    "aggregates", "bind", "bindings", "construct", "exists", "functions", "grouping", "negation",
    "project-expression", "property-path", "subquery", "cast", "json-res", "csv-tsv-res",
    "syntax-query", "syntax-update-1", "syntax-update-2", "basic-update", "delete-data",
    "delete-where", "delete-insert", "delete", "clear", "drop", "copy", "move", "add",
    "update-silent"};
// clang-format on

inline const std::vector<std::string> other_categories = {"entailment", "service"};

// Runs every test listed in the manifest of one category folder of the W3C SPARQL 1.1 suite.
std::vector<Outcome> run_category(const std::filesystem::path& folder);

} // namespace varnelo::w3c
