#include "Run_Program.hpp"
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/Json_Layout.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

using testing::run_program;
using testing::TempFolder;

TEST(CliRelations, TextAndDefinitions) {
    TempFolder workdir;
    write_file_atomically(workdir / "text.txt",
                          "Cells contain organelles such as mitochondria and ribosomes.\n");
    write_file_atomically(workdir / "terms.csv", "Things,Definition,No. of Occurences,Synonyms\n"
                                                 "Ribosome,A ribosome is a small particle.,1,\n"
                                                 "Nucleus,,1,\n");
    const auto text = run_program(VARNELO_CLI, {"relations", "text.txt"}, workdir.path());
    ASSERT_EQ(text.exit_code, 0) << text.err;
    EXPECT_EQ(ordered_json::parse(text.out),
              ordered_json::parse(R"([["mitochondria", "is", "organelles"],
                                      ["ribosomes", "is", "organelles"]])"));

    const auto saved =
        run_program(VARNELO_CLI, {"relations", "--definitions", "terms.csv"}, workdir.path());
    ASSERT_EQ(saved.exit_code, 0) << saved.err;
    EXPECT_EQ(ordered_json::parse(saved.out),
              ordered_json::parse(R"([["Ribosome", "is", "small particle"]])"));
}

TEST(CliRelations, ATableWithoutDefinitionsFails) {
    TempFolder workdir;
    write_file_atomically(workdir / "terms.txt", "Things,Definition\ncell,a unit\n");
    const auto r =
        run_program(VARNELO_CLI, {"relations", "--definitions", "terms.txt"}, workdir.path());
    EXPECT_NE(r.exit_code, 0);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("terms.txt: no \"Definition\" column"), std::string::npos) << r.err;
}

} // namespace
} // namespace varnelo
