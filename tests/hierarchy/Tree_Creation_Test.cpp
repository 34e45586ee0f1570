/*
 * Tests the relation CSV files and the mapping code without any window. It covers writing a new
 * results file with a time-stamped name, appending to a file that has the right heading, reading
 * rows back from a table, mapping triples against the fixture dictionaries and counting parent
 * candidates. The at helper builds a std::tm from ordinary calendar numbers, so generated file
 * names can be checked exactly.
 */
#include "Mapping_Fixture.hpp"
#include "Temp_Folder.hpp"
#include "hierarchy/Tree_Creation.hpp"
#include "platform/Files.hpp"
#include "platform/Text.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace varnelo {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::tm at(int hour, int minute, int second, int month, int day, int year) {
    std::tm t{};
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // std::tm counts months from 0 and years from 1900, so at(9, 5, 7, 3, 4, 2026) stores month 2
    // and year 126.
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_year = year - 1900;
    return t;
}

TEST(RelationsCsv, WrittenRelationsReadBackAsTheSameRows) {
    TempFolder folder;
    const std::vector<RelationTriple> rows{{"cell wall", "part of", "plant cell"},
                                           {"a, b", "say \"is\"", "two\nlines"},
                                           {"delhi", "instance of", ""},
                                           {"42", "is", "number"}};
    const auto path = write_new_relations(rows, folder / "Results", at(9, 5, 7, 3, 4, 2026));
    // The name is hour, minute and second, then month, day and year: 9:05:07 gives 090507, and
    // March 4 2026 gives 03042026.
    EXPECT_EQ(path, folder / "Results" / "Varnelo_Relations_090507_03042026.csv");
    // Fields with a comma, quote or line break are quoted and their inner quotes doubled. Plain
    // fields stay bare.
    EXPECT_TRUE(read_file(path).starts_with("Child,Relation,Parent\ncell wall,part of,plant cell\n"
                                            "\"a, b\",\"say \"\"is\"\"\",\"two\nlines\"\n"));
    const Table table = read_table(path);
    EXPECT_EQ(table.columns, (std::vector<std::string>{"Child", "Relation", "Parent"}));
    EXPECT_EQ(relation_rows(table), rows);
}

TEST(RelationsCsv, AppendPutsTheNewRowsFirstAndKeepsTheOldOnes) {
    TempFolder folder;
    const auto file = folder / "mine.csv";
    // The old file uses CRLF and ends with an empty row. After appending, every line ends in LF,
    // the new rows sit right under the heading, and the empty ,, row survives.
    write_file_atomically(file, "Child,Relation,Parent\r\nold one,is,thing\r\n,,\r\n");
    ASSERT_TRUE(append_relations({{"dog", "is", "animal"}, {"cat", "is", "animal"}}, file));
    EXPECT_EQ(read_file(file),
              "Child,Relation,Parent\ndog,is,animal\ncat,is,animal\nold one,is,thing\n,,\n");
}

TEST(RelationsCsv, AnotherHeadingIsRefusedAndTheFileLeftAsItWas) {
    TempFolder folder;
    // Each text breaks the exact Child,Relation,Parent heading: columns reordered, one extra, one
    // missing, another table, or no text at all.
    for (const std::string content :
         {"Relation,Child,Parent\na,b,c\n", "Child,Relation,Parent,Note\na,b,c,d\n",
          "Child,Relation\na,b\n", "Things,Definition\ncell,a unit\n", ""}) {
        SCOPED_TRACE(content);
        const auto file = folder / "other.csv";
        write_file_atomically(file, content);
        EXPECT_FALSE(append_relations({{"dog", "is", "animal"}}, file));
        EXPECT_EQ(read_file(file), content);
    }
}

TEST(RelationsCsv, RowsOfATableTakeTheirFirstThreeCells) {
    Table table;
    table.columns = {"a", "b", "c", "d"};
    // An empty cell reads as empty text, a number cell gives its text 7, and the fourth column is
    // ignored.
    table.rows = {{{TableCell::Kind::text, "dog", 0},
                   {},
                   {TableCell::Kind::number, "7", 7},
                   {TableCell::Kind::text, "note", 0}}};
    EXPECT_EQ(relation_rows(table), (std::vector<RelationTriple>{{"dog", "", "7"}}));
    // A one-column table still gives a triple, with empty relation and parent.
    table.columns = {"only"};
    table.rows = {{{TableCell::Kind::text, "cell", 0}}};
    EXPECT_EQ(relation_rows(table), (std::vector<RelationTriple>{{"cell", "", ""}}));
}

// What a mapping row shows: the found terms with their IRIs, plain terms as they are.
std::vector<std::string> shown(const MappingRow& row) {
    const auto term = [](const MappedTerm& t) {
        // A term with a line was found in a resource and shows as [term] followed by its IRI.
        // Others show as they are.
        return t.line ? "[" + t.term + "] " + t.iri() : t.term;
    };
    return {term(row.child), row.relation, term(row.parent), row.kg};
}

TEST(MapRelations, EachResourceThatKnowsATermGivesARow) {
    TempFolder folder;
    testing::write_mapping_dictionaries(folder / "Dictionaries");
    std::ostringstream progress;
    const auto selected =
        choose_dict({"bio (4).json", "zoo (2).json"}, folder / "Dictionaries", progress);
    std::ostringstream lines;
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : map_relations(testing::mapping_relations, selected, lines)) {
        rows.push_back(shown(row));
    }
    const std::vector<std::vector<std::string>> expected{
        {"[cell] http://bio#Cell", "part of", "tissue", "bio "},
        {"[cell] http://zoo#Cell", "part of", "tissue", "zoo "},
        {"dog", "is", "beast", "None"},
        {"[nucleus] http://bio#Nucleus", "is", "[organelle] http://bio#Organelle", "bio "}};
    EXPECT_EQ(rows, expected);

    // A capitalised Nucleus still maps. Its line lists labels from the term itself up through its
    // ancestors to cell.
    const auto nucleus = map_relations({{"Nucleus", "is", "x"}}, selected, lines).front();
    EXPECT_EQ(nucleus.child.line->labels,
              (std::vector<std::string>{"nucleus", "organelle", "structure", "cell"}));
    EXPECT_EQ(nucleus.child.line->first_key, 1);
    EXPECT_TRUE(map_relations({}, selected, lines).empty());
}

TEST(ParentExploration, CandidatesCountOnceAndRepeatedParentsCountTwice) {
    std::ostringstream diagnostics;
    // plant cell is given twice. Each candidate in terms counts once, while every other counted
    // word counts once per occurrence, so plant and cell reach 2.
    const auto found =
        parent_exploration({"domestic animal", "plant cell", "plant cell"}, diagnostics);
    ASSERT_FALSE(found.terms.empty()) << diagnostics.str();
    for (const auto& term : found.terms) {
        EXPECT_EQ(found.counts.at(term), 1u) << term;
    }
    EXPECT_EQ(found.text, join(found.terms, " "));
    for (const auto& [word, count] : found.counts) {
        if (std::find(found.terms.begin(), found.terms.end(), word) == found.terms.end()) {
            EXPECT_EQ(count, word == "plant" || word == "cell" ? 2u : 1u) << word;
        }
    }
    EXPECT_NE(diagnostics.str().find("Parent candidates: "), std::string::npos);
}

} // namespace
} // namespace varnelo
