/*
 * Runs the built varnelo-cli binary as a child process and checks its NLP commands from the
 * outside. run_cli passes the arguments without a shell and keeps the exit code and both output
 * streams in a Run. The tests check the tag command's JSON for plain and pre-tokenised text, the
 * exact error line for input that is not UTF-8 across the text commands, and the fields the
 * wordnet command prints.
 */
#include "Run_Program.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace varnelo {
namespace {

struct Run {
    // -1 is only the default before a result is copied in.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs varnelo-cli with the arguments, without a shell, and collects its output.
Run run_cli(const std::vector<std::string>& arguments) {
    // VARNELO_BINARY_DIR is a build-time string literal joined to the program's relative path.
    const auto result = testing::run_program(VARNELO_BINARY_DIR "/varnelo-cli", arguments);
    return {result.status.code, result.out, result.err};
}

using json = nlohmann::json;

TEST(NlpCommands, TagPrintsSentencesOfTokenAndTag) {
    testing::TempFolder folder;
    const auto text = folder.path() / "text.txt";
    write_file_atomically(text, "The cell's wall grows. It divides.\n");
    auto run = run_cli({"tag", text.string()});
    ASSERT_EQ(run.status, 0);
    // Output is compared after parsing, so spacing in the JSON does not matter. The tokenizer
    // splits "cell's" into "cell" and "'s".
    EXPECT_EQ(json::parse(run.out),
              json::parse(R"([[["The","DT"],["cell","NN"],["'s","POS"],["wall","NN"],
                               ["grows","VBZ"],[".","."]],
                              [["It","PRP"],["divides","VBZ"],[".","."]]])"));

    // Tokens of a pre-tokenised file are taken as they are, a line per sentence.
    write_file_atomically(text, "It divides .\n\nthe cell's wall\n");
    run = run_cli({"tag", "--tokenized", text.string()});
    ASSERT_EQ(run.status, 0);
    const auto sentences = json::parse(run.out);
    // Each non-empty line is one sentence, and the blank line adds none.
    ASSERT_EQ(sentences.size(), 2u);
    // Tokens are kept as written, so "cell's" is not split.
    EXPECT_EQ(sentences[1][1][0], "cell's");

    EXPECT_NE(run_cli({"tag", (folder.path() / "missing.txt").string()}).status, 0);
}

// Bytes that are not UTF-8 once surfaced as the tokenizer's internal pattern, or as a bare
// "JSON exception 316" with --tokenized.
TEST(NlpCommands, TextCommandsRefuseTextThatIsNotUtf8NamingTheFile) {
    testing::TempFolder folder;
    const auto text = (folder.path() / "latin1.txt").string();
    // The Latin-1 é follows the three bytes of "caf", hence offset 3 in the messages below.
    write_file_atomically(text, "caf\xe9 au lait.\n");
    const auto table = (folder.path() / "latin1.csv").string();
    write_file_atomically(table, "Term,Definition\ncaf\xe9,a place\n");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"tag", text}, text + ": not UTF-8 text (invalid byte at offset 3)"},
        {{"tag", "--tokenized", text}, text + ": not UTF-8 text (invalid byte at offset 3)"},
        {{"relations", text}, text + ": not UTF-8 text (invalid byte at offset 3)"},
        {{"explore", text}, text + ": not UTF-8 text (invalid byte at offset 3)"},
        {{"relations", "--definitions", table},
         table + ": not UTF-8 text (invalid byte at offset 19)"}};
    for (const auto& [arguments, message] : cases) {
        const auto run = run_cli(arguments);
        EXPECT_NE(run.status, 0) << arguments.front();
        EXPECT_EQ(run.out, "");
        // A failure prints nothing to stdout and a single stderr line: the program name, the path,
        // then the reason.
        EXPECT_EQ(run.err, "varnelo-cli: " + message + "\n");
    }
}

TEST(NlpCommands, WordnetPrintsLemmasBaseAndInflection) {
    auto run = run_cli({"wordnet", "mice"});
    ASSERT_EQ(run.status, 0);
    auto result = json::parse(run.out);
    // Index 1 picks the second synset listed for "mice".
    EXPECT_EQ(result["synset_lemmas"][1], json::parse(R"(["shiner","black_eye","mouse"])"));
    EXPECT_EQ(result["noun_base"], "mouse");
    EXPECT_EQ(result["plural"], "mice");
    EXPECT_EQ(result["singular"], "mouse");

    result = json::parse(run_cli({"wordnet", "glass"}).out);
    EXPECT_EQ(result["plural"], "glasses");
    // "glass" is not a plural, so singular is JSON null rather than an absent key.
    EXPECT_TRUE(result["singular"].is_null());
}

} // namespace
} // namespace varnelo
