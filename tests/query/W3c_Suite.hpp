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
// reasoner, no federation), and so are the CSV/TSV result formats, which we do not write.
inline const std::vector<std::string> passing_categories = {"aggregates",
                                                            "bind",
                                                            "bindings",
                                                            "construct",
                                                            "exists",
                                                            "functions",
                                                            "grouping",
                                                            "negation",
                                                            "project-expression",
                                                            "property-path",
                                                            "subquery",
                                                            "cast",
                                                            "json-res",
                                                            "syntax-query",
                                                            "syntax-update-1",
                                                            "syntax-update-2",
                                                            "basic-update",
                                                            "delete-data",
                                                            "delete-where",
                                                            "delete-insert",
                                                            "delete",
                                                            "clear",
                                                            "drop",
                                                            "copy",
                                                            "move",
                                                            "add",
                                                            "update-silent"};

inline const std::vector<std::string> other_categories = {"entailment", "service", "csv-tsv-res"};

// Runs every test listed in the manifest of one category folder of the W3C SPARQL 1.1 suite.
std::vector<Outcome> run_category(const std::filesystem::path& folder);

} // namespace varnelo::w3c
