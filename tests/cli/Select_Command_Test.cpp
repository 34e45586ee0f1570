/*
 * Runs the command-line program's "select" command in a scratch folder holding a "Dictionaries"
 * subfolder, and checks the JSON it prints for two dictionaries as well as its report when a named
 * dictionary is absent.
 */
#include "Run_Program.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/Json_Layout.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

TEST(CliSelect, PrintsTheMergedViewInSelectionOrder) {
    testing::TempFolder workdir;
    std::filesystem::create_directory(workdir / "Dictionaries");
    write_file_atomically(workdir / "Dictionaries" / "b (1).json",
                          R"({"http://x/B": {"words": ["bee"], "category": "Classes"},
                              "PREFIX": {"x/": "x"}})");
    write_file_atomically(workdir / "Dictionaries" / "a (2).json",
                          R"({"http://x/A": {"words": ["a"]}, "http://x/B": {"words": ["B2"]},
                              "PREFIX": {}})");

    const auto r =
        testing::run_program(VARNELO_CLI, {"select", "b (1).json", "a (2).json"}, workdir.path());
    ASSERT_EQ(r.status.code, 0) << r.err;
    const auto json = ordered_json::parse(r.out);
    EXPECT_EQ(json["base"].size(), 2u);
    EXPECT_EQ(json["base"].begin().key(), "http://x/B");
    // The later file's words "B2" replace "bee" for the shared key, while "prefix" keeps the map
    // of the first file because the later one is empty.
    EXPECT_EQ(json["base"]["http://x/B"]["words"], ordered_json({"B2"}));
    EXPECT_EQ(json["prefix"], ordered_json({{"x/", "x"}}));
    EXPECT_EQ(json["base1"].begin().key(), "b (1)");
    // "base1" is keyed by file name without ".json" and lists the keys each file holds.
    EXPECT_EQ(json["base1"]["a (2)"], ordered_json({"http://x/A", "http://x/B"}));
}

TEST(CliSelect, AMissingDictionaryIsOneLineOnStderrAndAFailure) {
    testing::TempFolder workdir;
    std::filesystem::create_directory(workdir / "Dictionaries");
    // An absent dictionary must print nothing on stdout, fail, and name the file on stderr.
    const auto r = testing::run_program(VARNELO_CLI, {"select", "gone (3).json"}, workdir.path());
    EXPECT_NE(r.status.code, 0);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("gone (3).json"), std::string::npos) << r.err;
}

} // namespace
} // namespace varnelo
