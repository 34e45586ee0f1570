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

// Runs every test listed in the manifest of one category folder of the W3C SPARQL 1.1 suite.
std::vector<Outcome> run_category(const std::filesystem::path& folder);

} // namespace varnelo::w3c
