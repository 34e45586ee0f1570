#include "Temp_Folder.hpp"
#include "annotation/Entry_Points.hpp"
#include "platform/Files.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

using testing::TempFolder;

Table csv_table(const std::string& content) {
    TempFolder folder;
    write_file_atomically(folder / "t.csv", content);
    return read_table(folder / "t.csv");
}

TEST(SavedDefinitions, TermsByPositionDefinitionsByHeading) {
    // The first column's heading does not matter; an empty cell counts as "0"; a later row of a
    // term replaces its definition but keeps its place; every definition is still tagged.
    const auto saved = saved_definitions(csv_table("Term,No. of Occurences,Definition\n"
                                                   "cell,3,a unit\n"
                                                   "wall,1,\n"
                                                   "cell,2,the smallest unit\n"
                                                   ",4,a part\n"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->definitions,
              (std::vector<std::string>{"a unit", "0", "the smallest unit", "a part"}));
    EXPECT_EQ(saved->by_term,
              (DefinitionMap{{"cell", "the smallest unit"}, {"wall", "0"}, {"0", "a part"}}));
}

TEST(SavedDefinitions, ATableWithoutDefinitionsHasNone) {
    EXPECT_FALSE(saved_definitions(csv_table("Things,definition\ncell,a unit\n")).has_value());
    EXPECT_FALSE(saved_definitions(Table{}).has_value());
}

} // namespace
} // namespace varnelo
