/*
 * Runs the command-line program's convert command in a fresh folder. A good ontology must print a
 * one-object JSON report and write a dictionary byte-equal to a stored fixture. Failing inputs
 * must print one stderr line naming the path and create no Dictionaries folder.
 */
#include "Run_Program.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/Json_Layout.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

class CliConvert : public ::testing::Test {
protected:
    // Only Knowledge_Bases is created beforehand, so a Dictionaries folder can only come from a
    // successful convert.
    CliConvert() { std::filesystem::create_directory(workdir / "Knowledge_Bases"); }
    ProcessResult convert(const std::string& path) {
        // The program runs with the temporary folder as its working folder, so relative paths
        // resolve inside it.
        return testing::run_program(VARNELO_CLI, {"convert", path}, workdir.path());
    }
    testing::TempFolder workdir;
};

TEST_F(CliConvert, WritesTheSameBytesAsTheProgramAndPrintsNameAndCount) {
    write_file_atomically(workdir / "Knowledge_Bases" / "garden.owl",
                          read_file(VARNELO_FIXTURES "/convert/garden.owl"));
    const auto r = convert("Knowledge_Bases/garden.owl");
    ASSERT_EQ(r.status.code, 0) << r.err;
    // The file name is the source stem followed by the thing count in parentheses: garden with 9
    // things gives "garden (9).json".
    EXPECT_EQ(ordered_json::parse(r.out),
              ordered_json({{"dictionary", "garden (9).json"}, {"things", 9}}));
    EXPECT_EQ(read_file(workdir / "Dictionaries" / "garden (9).json"),
              read_file(VARNELO_FIXTURES "/convert/garden (9).json"));
}

TEST_F(CliConvert, FailuresAreOneLineOnStderrAndWriteNothing) {
    // A file in OWL functional syntax is used as an input that convert must reject, alongside a
    // path that does not exist.
    write_file_atomically(workdir / "Knowledge_Bases" / "functional.owl",
                          "Prefix(:=<http://x.org/o#>)\nOntology(<http://x.org/o>)\n");
    for (const char* path : {"Knowledge_Bases/missing", "Knowledge_Bases/functional.owl"}) {
        const auto r = convert(path);
        EXPECT_NE(r.status.code, 0) << path;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(workdir / "Dictionaries"));
}

} // namespace
} // namespace varnelo
