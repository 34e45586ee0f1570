/*
 * Runs the command-line program as a child process inside a temporary working folder and checks
 * what it prints: the JSON of the annotate, lines and explore commands, and the stderr line for a
 * missing dictionary. The fixture writes one resource dictionary, made of the people base plus a
 * class labelled "star", and every test names that dictionary through --dict. run expects exit
 * status zero and parses stdout as ordered JSON, so the order of keys can be compared as well as
 * their values.
 */
#include "Run_Program.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "resources/Hierarchy_Fixture.hpp"

#include <gtest/gtest.h>
#include <tuple>

namespace varnelo {
namespace {

using testing::people;

class AnnotationCommands : public ::testing::Test {
protected:
    AnnotationCommands() {
        ResourceDictionary dictionary;
        dictionary.things = testing::people_base();
        // The star class sits under example.org/space/, which has no entry in the prefix map, so
        // its matched entry gets the derived label "space" while the people entries get "ppl".
        dictionary.things.insert_or_assign("http://example.org/space/Star",
                                           testing::hierarchy_thing({"star"}, category_class));
        dictionary.prefix.insert_or_assign("example.org/people#", "ppl");
        std::filesystem::create_directory(workdir / "Dictionaries");
        // The file name holds a blank and brackets, and the tests pass it to --dict exactly as
        // written here.
        write_resource_dictionary(workdir / "Dictionaries" / "people (8).json", dictionary);
    }

    ordered_json run(const std::vector<std::string>& args) {
        // The child runs in the temporary folder, so the relative "text.txt" the tests write is
        // found there.
        const auto r = testing::run_program(VARNELO_CLI, args, workdir.path());
        // EXPECT rather than ASSERT: a failed run still reaches the parse, and its stderr is
        // printed with the failure.
        EXPECT_EQ(r.status.code, 0) << r.err;
        return ordered_json::parse(r.out);
    }

    testing::TempFolder workdir;
};

TEST_F(AnnotationCommands, AnnotatePrintsTheRebuiltTextWithCodePointOffsetsOfItsLinks) {
    write_file_atomically(workdir / "text.txt", "Ann saw a star-forming Région.\nBob’s stars!\n");
    const auto out = run({"annotate", "--dict", "people (8).json", "text.txt"});
    EXPECT_EQ(out["text"], "Ann saw a star-forming Région . Bob’s stars!");
    // Offsets count code points: "é" and "’" are one each.
    std::vector<std::tuple<std::string, int, int>> links;
    for (const auto& link : out["links"]) {
        links.emplace_back(link["key"], link["start"], link["end"]);
        EXPECT_EQ(link["uri"],
                  link["key"] == "star" ? "http://example.org/space/Star" : people(link["key"]));
    }
    // Worked offsets: "Ann saw a " is 10 code points, so the first star link is 10..14.
    // "star-forming Région . " adds 22 more, which puts Bob at 32..35. After "Bob’s ", the plural
    // "stars" is linked at 38..43 under the key "star".
    EXPECT_EQ(links, (std::vector<std::tuple<std::string, int, int>>{
                         {"Ann", 0, 3}, {"star", 10, 14}, {"Bob", 32, 35}, {"star", 38, 43}}));
    EXPECT_EQ(out["matched"][0],
              ordered_json({{"key", "Ann"}, {"uri", people("Ann")}, {"prefix", "ppl"}}));
    EXPECT_EQ(out["matched"].back()["prefix"], "space");
    ASSERT_EQ(out["coverage"].size(), 1u);
    // Annotate numbers a line's keys from "1": the labels sit under "1" to "3", with an empty "0"
    // and the URI under "-1". That is one place higher than the lines command prints below.
    EXPECT_EQ(out["named_entity_lines"][0],
              ordered_json::parse(R"({"1":"Ann","2":"Person","3":"Agent","0":[],"-1":[")" +
                                  people("Ann") + R"("]})"));
    EXPECT_TRUE(out["time_taken"].is_number());
}

TEST_F(AnnotationCommands, AnnotateKeepsTheTextAsReadWhenNothingMatches) {
    write_file_atomically(workdir / "text.txt", "Nothing (here)\n\nat all.");
    const auto out = run({"annotate", "--dict", "people (8).json", "text.txt"});
    // With no link the text is not respaced, and a final newline is added.
    EXPECT_EQ(out["text"], "Nothing (here)\n\nat all.\n");
    EXPECT_TRUE(out["links"].empty());
}

TEST_F(AnnotationCommands, LinesPrintsUnshiftedLinesAndExplorePrintsTheNineResults) {
    // The name is given in lower case as "bob" and still yields Bob's line; the second line
    // belongs to Person and lists Teacher under "-1".
    const auto lines = run({"lines", "--dict", "people (8).json", "bob", "Person"});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].dump(),
              R"({"0":"Bob","1":"Person","2":"Agent","-1":[],"-2":[")" + people("Bob") + R"("]})");
    EXPECT_EQ(lines[1]["-1"], ordered_json({"Teacher"}));

    write_file_atomically(workdir / "text.txt", "The red cell divides.\n");
    const auto explored = run({"explore", "text.txt"});
    std::vector<std::string> keys;
    for (const auto& [key, value] : explored.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"entire_pos", "input_string", "POS_dict",
                                              "class_counts", "relation_counts", "instance_counts",
                                              "class_name", "relations", "instances"}));
    EXPECT_EQ(explored["input_string"], "The red cell divides.\n");
}

// Calls run_program directly because run would expect exit status zero.
TEST_F(AnnotationCommands, AMissingDictionaryIsOneLineOnStderr) {
    write_file_atomically(workdir / "text.txt", "Ann.\n");
    const auto r = testing::run_program(
        VARNELO_CLI, {"annotate", "--dict", "gone (1).json", "text.txt"}, workdir.path());
    EXPECT_NE(r.status.code, 0);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("gone (1).json"), std::string::npos) << r.err;
}

} // namespace
} // namespace varnelo
