// Runs the W3C SPARQL 1.1 evaluation and syntax tests and prints pass counts per category;
// with --failures, every failing test and its reason.
#include "W3c_Suite.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>

// Runs each category of the W3C SPARQL 1.1 suite under the shared w3c-sparql11 folder, passing
// categories first and then the others, and prints passed over run for each and for the whole. Any
// argument other than --failures names a category to keep; with none named, every category runs,
// and a name matching no category runs nothing and reports nothing. The process exits with 1 only
// when the suite folder is absent, and with 0 whatever the pass counts are.
int main(int argc, char** argv) {
    std::filesystem::path root = VARNELO_SHARED "/w3c-sparql11";
    bool failures = false;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--failures") == 0) {
            failures = true;
        } else {
            only.emplace_back(argv[i]);
        }
    }
    if (!std::filesystem::exists(root)) {
        std::cerr << "w3c_sparql: " << root << " is absent\n";
        return 1;
    }
    std::vector<std::string> categories = varnelo::w3c::passing_categories;
    categories.insert(categories.end(), varnelo::w3c::other_categories.begin(),
                      varnelo::w3c::other_categories.end());
    int total = 0, passed = 0;
    for (const auto& c : categories) {
        if (!only.empty() && std::find(only.begin(), only.end(), c) == only.end()) {
            continue;
        }
        auto outcomes = varnelo::w3c::run_category(root / c);
        int ok = 0;
        for (const auto& o : outcomes) {
            ok += o.passed;
        }
        total += static_cast<int>(outcomes.size());
        passed += ok;
        std::cout << c << ": " << ok << "/" << outcomes.size() << "\n";
        if (failures) {
            for (const auto& o : outcomes) {
                if (!o.passed) {
                    std::cout << "  FAIL " << o.name << ": " << o.reason << "\n";
                }
            }
        }
    }
    std::cout << "total: " << passed << "/" << total << "\n";
    return 0;
}
