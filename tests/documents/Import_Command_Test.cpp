/*
 * Runs the command-line program's "import" command in a temporary working folder. The tests check
 * that the text comes out as one JSON string on standard output. They also check that a damaged
 * document leaves standard output empty, prints its error on standard error, and fails.
 */
#include "Run_Program.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/Json_Layout.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(VARNELO_FIXTURES) / "documents";

TEST(CliImport, PrintsTheTextAsOneJsonString) {
    testing::TempFolder workdir;
    const auto r = testing::run_program(
        VARNELO_CLI, {"import", (fixtures / "sample.docx").string()}, workdir.path());
    ASSERT_TRUE(r.status.succeeded()) << r.err;
    const auto json = ordered_json::parse(r.out);
    ASSERT_TRUE(json.is_string());
    // The first 25 characters are the first paragraph and its line break: 24 characters of text,
    // then "\n".
    EXPECT_EQ(json.get<std::string>().substr(0, 25), "Cells divide by mitosis.\n");
}

TEST(CliImport, ADamagedDocumentIsOneLineOnStderrAndAFailure) {
    testing::TempFolder workdir;
    write_file_atomically(workdir / "broken.pdf", "%PDF-1.7 nothing more");
    // The relative name is resolved against the working folder given to run_program, and the error
    // message quotes it as given.
    const auto r = testing::run_program(VARNELO_CLI, {"import", "broken.pdf"}, workdir.path());
    EXPECT_FALSE(r.status.succeeded());
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("broken.pdf: damaged or not a PDF"), std::string::npos) << r.err;
}

} // namespace
} // namespace varnelo
