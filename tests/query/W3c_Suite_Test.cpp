/*
 * Runs each category in passing_categories as its own parameterised case, skipping when the suite
 * folder has no manifest.ttl. It expects a non-empty list of outcomes and a pass for every one,
 * printing the test name and reason of each failure.
 */
#include "W3c_Suite.hpp"

#include <gtest/gtest.h>

namespace {

class W3cCategory : public ::testing::TestWithParam<std::string> {};

TEST_P(W3cCategory, EveryTestPasses) {
    std::filesystem::path folder =
        std::filesystem::path(VARNELO_SHARED) / "w3c-sparql11" / GetParam();
    if (!std::filesystem::exists(folder / "manifest.ttl")) {
        GTEST_SKIP() << "the W3C SPARQL 1.1 suite is not at " << folder;
    }
    auto outcomes = varnelo::w3c::run_category(folder);
    EXPECT_FALSE(outcomes.empty());
    for (const auto& o : outcomes) {
        EXPECT_TRUE(o.passed) << o.name << ": " << o.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Sparql11, W3cCategory,
                         ::testing::ValuesIn(varnelo::w3c::passing_categories),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Parameterised test names may not contain '-', so "delete-where"
                             // becomes "delete_where" and "syntax-update-1" becomes
                             // "syntax_update_1".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
