/*
 * Runs the built program's define subcommand against a LoopbackSite that serves fixture pages, and
 * checks the JSON it prints and its exit status. The fixture starts one site per test and runs the
 * program in a temporary working folder. Each source's base address is pointed at the site with
 * repeated "--base name=address" pairs. One test checks the order of the output's keys, what each
 * source answers, and that an unreachable source is reported in its own place. The other checks
 * when the exit status signals failure and how an unknown source name is rejected.
 */
#include "Loopback_Site.hpp"
#include "Run_Program.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace varnelo {
namespace {

using nlohmann::ordered_json;

// Reads a fixture page by file name from the definitions folder under the fixtures path fixed at
// build time.
std::string page(const std::string& name) {
    return read_file(VARNELO_FIXTURES "/definitions/" + name);
}

class DefineCommand : public ::testing::Test {
protected:
    // args must begin with the subcommand, as every_base_at_the_site supplies. The result carries
    // the exit code, standard output and standard error.
    testing::ProgramResult define(std::vector<std::string> args) {
        return testing::run_program(VARNELO_CLI, args, workdir.path());
    }
    std::vector<std::string> every_base_at_the_site() const {
        std::vector<std::string> args{"define"};
        for (const char* name : {"wikipedia", "merriam_webster", "mesh", "free_dictionary",
                                 "cambridge", "wiktionary", "wordnet"}) {
            args.push_back("--base");
            args.push_back(std::string(name) + "=" + site.base());
        }
        return args;
    }

    testing::TempFolder workdir;
    // Paths the program is expected to request for "dog" and "dogs". The MeSH page has no scope
    // note, and free_dictionary has no page here.
    testing::LoopbackSite site{{
        {"/wiki/dogs", page("wikipedia.html")},
        {"/dictionary/dog", page("merriam_webster.html")},
        {"/mesh/", page("mesh_without_note.html")},
        {"/us/dictionary/english/dog", page("cambridge.html")},
        {"/wiki/dog", page("wiktionary.html")},
        {"/perl/webwn", page("wordnet.html")},
    }};
};

// Keys come out in the chooser's order, not in argument order, with "synonyms" last. The free
// dictionary is moved to port 1 on loopback and must fail with its request address in the error,
// while the exit status stays 0 because other sources answered.
TEST_F(DefineCommand, EverySourceInTheChoosersOrderAFailureInItsPlace) {
    auto args = every_base_at_the_site();
    // This second free_dictionary pair overrides the one added by every_base_at_the_site.
    args.insert(args.end(), {"--base", "free_dictionary=http://127.0.0.1:1", "dogs"});
    const auto result = define(args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // ordered_json keeps the keys in printed order so their sequence can be compared.
    const auto json = ordered_json::parse(result.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) {
        keys.push_back(key);
    }
    EXPECT_THAT(keys,
                ::testing::ElementsAre("wikipedia", "mesh", "wordnet", "merriam_webster",
                                       "cambridge", "free_dictionary", "wiktionary", "synonyms"));
    EXPECT_EQ(json["wikipedia"], ordered_json({" the dog (canis familiaris) is a domesticated "
                                               "descendant of the wolf.(Wikipedia)"}));
    // A MeSH page without a scope note gives an empty array, not an error object.
    EXPECT_EQ(json["mesh"], ordered_json::array());
    EXPECT_EQ(json["wordnet"].size(), 4u);
    EXPECT_EQ(json["wiktionary"],
              ordered_json({"A mammal, Canisfamiliaris, kept as a pet.(Wikitionary)"}));
    EXPECT_THAT(json["free_dictionary"]["error"].get<std::string>(),
                ::testing::HasSubstr("http://127.0.0.1:1/dogs"));
    const auto synonyms = json["synonyms"].get<std::vector<std::string>>();
    // The raw synonym lookup repeats "dog", so the command must drop repeats before printing.
    EXPECT_EQ(std::count(synonyms.begin(), synonyms.end(), "dog"), 1);
}

TEST_F(DefineCommand, ExitStatusFailsOnlyWhenEveryAskedSourceFailed) {
    auto args = every_base_at_the_site();
    // Only mesh is asked for and it is unreachable, so every asked source failed.
    args.insert(args.end(), {"--base", "mesh=http://127.0.0.1:1", "--source", "mesh", "dog"});
    const auto failed = define(args);
    EXPECT_NE(failed.exit_code, 0);
    EXPECT_TRUE(ordered_json::parse(failed.out)["mesh"].contains("error"));
    EXPECT_THAT(failed.err, ::testing::HasSubstr("every definition source failed"));

    auto one = every_base_at_the_site();
    one.insert(one.end(), {"--source", "cambridge", "--source", "wikipedia", "dogs"});
    const auto fine = define(one);
    EXPECT_EQ(fine.exit_code, 0) << fine.err;
    // Two asked sources plus the "synonyms" key make three keys.
    EXPECT_EQ(ordered_json::parse(fine.out).size(), 3u);

    const auto unknown = define({"define", "--source", "britannica", "dog"});
    EXPECT_NE(unknown.exit_code, 0);
    EXPECT_THAT(unknown.err, ::testing::HasSubstr("unknown source \"britannica\""));
}

} // namespace
} // namespace varnelo
