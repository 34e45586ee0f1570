/*
 * Runs the command-line program in a temporary folder and checks the JSON it prints on standard
 * output. It covers relations from free text, relations from a definitions table, the failure for
 * a table without a Definition column, and the map command over the fixture dictionaries. Output
 * is parsed before it is compared, so the layout of the printed text does not matter. A non-zero
 * exit prints standard error with the failed assertion.
 */
#include "Mapping_Fixture.hpp"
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
    // The such as pattern gives one is row per listed noun: mitochondria and ribosomes, each under
    // organelles.
    write_file_atomically(workdir / "text.txt",
                          "Cells contain organelles such as mitochondria and ribosomes.\n");
    // Nucleus has an empty definition and gives no row. Ribosome keeps its capital and loses the
    // article, giving Ribosome is small particle.
    write_file_atomically(workdir / "terms.csv", "Things,Definition,No. of Occurences,Synonyms\n"
                                                 "Ribosome,A ribosome is a small particle.,1,\n"
                                                 "Nucleus,,1,\n");
    const auto text = run_program(VARNELO_CLI, {"relations", "text.txt"}, workdir.path());
    ASSERT_EQ(text.status.code, 0) << text.err;
    EXPECT_EQ(ordered_json::parse(text.out),
              ordered_json::parse(R"([["mitochondria", "is", "organelles"],
                                      ["ribosomes", "is", "organelles"]])"));

    const auto saved =
        run_program(VARNELO_CLI, {"relations", "--definitions", "terms.csv"}, workdir.path());
    ASSERT_EQ(saved.status.code, 0) << saved.err;
    EXPECT_EQ(ordered_json::parse(saved.out),
              ordered_json::parse(R"([["Ribosome", "is", "small particle"]])"));
}

TEST(CliRelations, ATableWithoutDefinitionsFails) {
    TempFolder workdir;
    // Although this text has a Definition heading, the run on terms.txt reports the column as
    // missing, exits non-zero and prints nothing on standard output.
    write_file_atomically(workdir / "terms.txt", "Things,Definition\ncell,a unit\n");
    const auto r =
        run_program(VARNELO_CLI, {"relations", "--definitions", "terms.txt"}, workdir.path());
    EXPECT_NE(r.status.code, 0);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("terms.txt: no \"Definition\" column"), std::string::npos) << r.err;
}

TEST(CliMap, RowsOfTheMappingWindow) {
    TempFolder workdir;
    testing::write_mapping_dictionaries(workdir / "Dictionaries");
    write_file_atomically(workdir / "relations.csv", relations_csv(testing::mapping_relations));
    // zoo is passed first, and zoo's cell row comes first in the expected output. The library
    // test, which chooses bio first, lists bio first.
    const auto r = run_program(
        VARNELO_CLI, {"map", "--dict", "zoo (2).json", "--dict", "bio (4).json", "relations.csv"},
        workdir.path());
    ASSERT_EQ(r.status.code, 0) << r.err;
    EXPECT_EQ(ordered_json::parse(r.out), ordered_json::parse(R"([
        {"child": {"term": "cell", "found": true, "iri": "http://zoo#Cell"}, "relation": "part of",
         "parent": {"term": "tissue", "found": false, "iri": null}, "kg": "zoo "},
        {"child": {"term": "cell", "found": true, "iri": "http://bio#Cell"}, "relation": "part of",
         "parent": {"term": "tissue", "found": false, "iri": null}, "kg": "bio "},
        {"child": {"term": "dog", "found": false, "iri": null}, "relation": "is",
         "parent": {"term": "beast", "found": false, "iri": null}, "kg": "None"},
        {"child": {"term": "nucleus", "found": true, "iri": "http://bio#Nucleus"}, "relation": "is",
         "parent": {"term": "organelle", "found": true, "iri": "http://bio#Organelle"},
         "kg": "bio "}])"));
}

} // namespace
} // namespace varnelo
