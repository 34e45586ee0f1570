#include "Temp_Folder.hpp"
#include "platform/Files.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace varnelo {
namespace {

struct Run {
    int status = -1;
    std::string out;
};

// Runs varnelo-cli with the arguments, without a shell, and collects its standard output.
Run run_cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), VARNELO_BINARY_DIR "/varnelo-cli");
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int pipe_ends[2];
    EXPECT_EQ(pipe(pipe_ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    Run run;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        run.out.append(buffer, std::size_t(n));
    }
    close(pipe_ends[0]);
    waitpid(child, &run.status, 0);
    return run;
}

using json = nlohmann::json;

TEST(NlpCommands, TagPrintsSentencesOfTokenAndTag) {
    testing::TempFolder folder;
    const auto text = folder.path() / "text.txt";
    write_file_atomically(text, "The cell's wall grows. It divides.\n");
    auto run = run_cli({"tag", text.string()});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(json::parse(run.out),
              json::parse(R"([[["The","DT"],["cell","NN"],["'s","POS"],["wall","NN"],
                               ["grows","VBZ"],[".","."]],
                              [["It","PRP"],["divides","VBZ"],[".","."]]])"));

    // Tokens of a pre-tokenised file are taken as they are, a line per sentence.
    write_file_atomically(text, "It divides .\n\nthe cell's wall\n");
    run = run_cli({"tag", "--tokenized", text.string()});
    ASSERT_EQ(run.status, 0);
    const auto sentences = json::parse(run.out);
    ASSERT_EQ(sentences.size(), 2u);
    EXPECT_EQ(sentences[1][1][0], "cell's");

    EXPECT_NE(run_cli({"tag", (folder.path() / "missing.txt").string()}).status, 0);
}

TEST(NlpCommands, WordnetPrintsLemmasBaseAndInflection) {
    auto run = run_cli({"wordnet", "mice"});
    ASSERT_EQ(run.status, 0);
    auto result = json::parse(run.out);
    EXPECT_EQ(result["synset_lemmas"][1], json::parse(R"(["shiner","black_eye","mouse"])"));
    EXPECT_EQ(result["noun_base"], "mouse");
    EXPECT_EQ(result["plural"], "mice");
    EXPECT_EQ(result["singular"], "mouse");

    result = json::parse(run_cli({"wordnet", "glass"}).out);
    EXPECT_EQ(result["plural"], "glasses");
    EXPECT_TRUE(result["singular"].is_null());
}

} // namespace
} // namespace varnelo
