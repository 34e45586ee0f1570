/*
 * Runs the analyze subcommand of the built command-line program in a temporary working directory
 * and checks its JSON output. SetUp writes two resource dictionaries under Dictionaries and a
 * sample text. Each test then passes --dict file names without the folder prefix. The analyze
 * helper expects exit status 0 and parses standard output, while the bad-input test calls the
 * program directly to inspect failures.
 */
#include "Analysis_Fixtures.hpp"
#include "Run_Program.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

using testing::thing;
using testing::uri;

class CliAnalyze : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(workdir / "Dictionaries");
        ResourceDictionary cells;
        cells.things.emplace(uri("Cell"), thing({"cell"}));
        // The membrane thing is given the category Classes explicitly, which appears as the last
        // field of its Exact_Match record.
        cells.things.emplace(uri("Membrane"), thing({"cell membrane"}, {}, "Classes"));
        cells.things.emplace(uri("Wall"), thing({"cell wall"}));
        write_resource_dictionary(workdir / "Dictionaries" / "cells (3).json", cells);
        ResourceDictionary plants;
        // Both dictionaries hold the cell URI, so a cell match counts toward the coverage of both.
        plants.things.emplace(uri("Cell"), thing({"cell"}));
        plants.things.emplace(uri("Chloroplast"), thing({"chloroplast"}));
        write_resource_dictionary(workdir / "Dictionaries" / "plants (2).json", plants);
        // No final line break: the command adds one, as the text box has it.
        write_file_atomically(workdir / "sample.txt",
                              "The cell membrane of a plant cell. Chloroplasts capture light.  "
                              "Researchers work in Delhi");
    }

    // A non-zero status only records a failure with standard error attached; parsing still runs,
    // so empty output may also throw here.
    ordered_json analyze(const std::vector<std::string>& args) {
        const auto r = testing::run_program(VARNELO_CLI, args, workdir.path());
        EXPECT_EQ(r.status.code, 0) << r.err;
        return ordered_json::parse(r.out);
    }

    testing::TempFolder workdir;
};

bool any_group_holds(const ordered_json& groups, const std::string& word) {
    return std::any_of(groups.begin(), groups.end(), [&](const ordered_json& words) {
        return std::find(words.begin(), words.end(), word) != words.end();
    });
}

TEST_F(CliAnalyze, MatchesCoverageAndCandidatesOfTheTickedResources) {
    const auto json = analyze({"analyze", "--dict", "cells (3).json", "--dict", "plants (2).json",
                               "--partial", "sample.txt"});
    // cell is missing from Exact_Match because it is contained in the key cell membrane; it stays
    // in All_Match.
    EXPECT_EQ(json["Exact_Match"], ordered_json::parse(R"({
                  "cell membrane": [[], ")" + uri("Membrane") +
                                                       R"(", [], "cells.owl", "Classes"],
                  "Chloroplasts": [[], ")" + uri("Chloroplast") +
                                                       R"(", [], "cells.owl", "Classes"]
              })"));
    std::vector<std::string> all_keys;
    for (const auto& [key, value] : json["All_Match"].items()) {
        all_keys.push_back(key);
    }
    // Chloroplasts keeps the text's capitalised spelling as its key.
    EXPECT_EQ(all_keys, (std::vector<std::string>{"cell", "cell membrane", "Chloroplasts"}));
    // Lower-cased; the capitalised The stays while of, a and in are gone, and cell. keeps its full
    // stop.
    EXPECT_EQ(json["Unmatched"], "the membrane plant cell. capture light. researchers work delhi");
    // cells (3) reaches 2 through cell and cell membrane; plants (2) reaches 2 through cell and
    // Chloroplasts.
    EXPECT_EQ(json["coverage"], ordered_json({{"cells (3)", 2}, {"plants (2)", 2}}));
    // 2 of 3 gives 66.66666666666666 and 2 of 2 gives 100.0, with the parenthesised count cut from
    // each name.
    EXPECT_EQ(json["coverage_rows"], ordered_json::parse(R"([["cells", "66.66666666666666", 2],
                                                             ["plants", "100.0", 2]])"));
    EXPECT_EQ(json["word_count"], 14);
    // Chloroplasts, right after a full stop and one blank, is not taken; Researchers, after the
    // double blank, is.
    EXPECT_EQ(json["capitalised"], ordered_json({"Researchers", "Delhi"}));
    EXPECT_TRUE(any_group_holds(json["entire_POS"], "cell"));
    // Matched texts are removed lower-cased from the filtered groups only, so Chloroplasts takes
    // chloroplasts with it.
    EXPECT_FALSE(any_group_holds(json["POS_dict"], "cell"));
    EXPECT_FALSE(any_group_holds(json["POS_dict"], "chloroplasts"));
    EXPECT_EQ(json["occurences"]["cell"], 2);
    EXPECT_NE(std::find(json["instances"].begin(), json["instances"].end(), "delhi"),
              json["instances"].end());
    // Each candidate list must have a count map of the same size.
    const std::pair<const char*, const char*> counted[] = {{"classes", "class_counts"},
                                                           {"relations", "relation_counts"},
                                                           {"instances", "instance_counts"}};
    for (const auto& [list, counts] : counted) {
        EXPECT_EQ(json[list].size(), json[counts].size()) << list;
    }
    // membrane yields a partial suggestion pairing the label cell membrane with its URI, while
    // cell has no entry.
    EXPECT_EQ(json["partial"]["membrane"],
              ordered_json::parse(R"([["cell membrane", ")" + uri("Membrane") + R"("]])"));
    EXPECT_FALSE(json["partial"].contains("cell"));
}

TEST_F(CliAnalyze, WithoutDictionariesNothingMatches) {
    const auto json = analyze({"analyze", "sample.txt"});
    EXPECT_TRUE(json["Exact_Match"].empty());
    EXPECT_TRUE(json["coverage"].empty());
    EXPECT_EQ(json["POS_dict"], json["entire_POS"]);
    // Without --partial the output has no partial key at all.
    EXPECT_FALSE(json.contains("partial"));
}

TEST_F(CliAnalyze, BadInputIsOneLineNamingTheFile) {
    // The lone byte 0xe9 is not valid UTF-8, so reading this file as text must fail.
    write_file_atomically(workdir / "latin1.txt", "caf\xe9 cell");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"analyze", "missing.txt"}, "missing.txt"},
        {{"analyze", "latin1.txt"}, "latin1.txt"},
        {{"analyze", "--dict", "gone (1).json", "sample.txt"}, "gone (1).json"},
    };
    // Each failure must leave standard output empty, exit non-zero and name the offending file on
    // standard error.
    for (const auto& [args, name] : cases) {
        const auto r = testing::run_program(VARNELO_CLI, args, workdir.path());
        EXPECT_NE(r.status.code, 0) << name;
        EXPECT_TRUE(r.out.empty()) << name;
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace varnelo
