/*
 * Tests the term table behind the exploration window. It also covers the text helpers that prepare
 * rows: term ordering, context sentences, copula recasting and source-tag rewriting. An entry is
 * opened with open_entry, which records its count, then filled once by store_meaning. gather_rows
 * turns stored entries into rows. download_to_new_csv writes them out and download_to_existing_csv
 * merges them into a file, after which the entries are emptied. A failed download throws
 * std::runtime_error and leaves both the file and the table as they were.
 */
#include "Temp_Folder.hpp"
#include "definitions/Thing_Addition.hpp"
#include "platform/Files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

using ::testing::ElementsAre;

// Builds OccurrenceCounts from literal pairs; a repeated term would keep its last count.
OccurrenceCounts counts_of(std::initializer_list<std::pair<const char*, std::size_t>> pairs) {
    OccurrenceCounts counts;
    for (const auto& [term, count] : pairs) {
        counts[term] = count;
    }
    return counts;
}

TEST(TermOrder, GroupedByFirstCharacterMostFrequentFirst) {
    const auto counts = counts_of({{"cell", 1}, {"apple", 2}, {"cat", 5}, {"cow", 5}});
    // "dog" has no count and is dropped, and "cat" appears once. Groups follow first letters
    // alphabetically, and within "c" the order is count descending, the tie between cat and cow
    // coming out alphabetically.
    EXPECT_THAT(order_terms({"cell", "apple", "cow", "cat", "cat", "dog"}, counts),
                ElementsAre("apple", "cat", "cow", "cell"));
}

TEST(ContextSentence, FirstLowerCasedPieceHoldingTheTerm) {
    const std::string text = "Blood flows. The Red cell carries oxygen. A red cell is small.";
    // Sentences are split at full stops and lower-cased, keeping the leading blank. nullopt means
    // no sentence holds the term.
    EXPECT_EQ(context_sentence(text, "red cell"), " the red cell carries oxygen.");
    EXPECT_EQ(context_sentence(text, "platelet"), std::nullopt);
}

TEST(PreprocessWithIs, RecastsEveryTextToBeginWithACopula) {
    // Texts holding a copula are cut to begin at it, tags kept. Texts without one get "is " in
    // front, and "membrane of a cell" also gets "a ". An empty text stays empty.
    EXPECT_THAT(
        preprocess_with_is({"A dog is a domesticated animal.(Source: Wikipedia)",
                            "the study of cells(Source: Cambridge Dictionary)", "a careful person",
                            "membrane of a cell", "", "Dogs Are Mammals", "An animal",
                            "any of several birds", "İstanbul is part of Turkey"}),
        ElementsAre("is a domesticated animal.(Source: Wikipedia)",
                    "is the study of cells(Source: Cambridge Dictionary)", "areful person",
                    "is a membrane of a cell", "", "Are Mammals", "is An animal",
                    "is any of several birds", "is part of Turkey"));
}

TEST(SourceTags, RewrittenInOrderToTheirStoredForm) {
    // Each tag has its own stored form: no blank after "Source:" for Merriam-Webster, a blank for
    // MeSH and Wordnet. The Wikitionary tag is dropped, and "Save without meaning" becomes "".
    EXPECT_EQ(rewrite_source_tags("a pet(Merriam-Webster)"), "a pet(Source:Merriam-Webster)");
    EXPECT_EQ(rewrite_source_tags("A mammal.(Wikitionary)"), "A mammal.");
    EXPECT_EQ(rewrite_source_tags("Save without meaning"), "");
    EXPECT_EQ(rewrite_source_tags("x(MeSH) y(Wordnet)"), "x(Source: MeSH) y(Source: Wordnet)");
}

class TermTableRows : public ::testing::Test {
protected:
    // Opens then stores, the order the table requires for an entry to produce rows.
    void store(const std::string& term, std::vector<std::string> definitions,
               std::vector<std::string> synonyms = {}) {
        open_entry(table, term, counts);
        store_meaning(table, term, definitions, synonyms);
    }

    // "dog" is opened in one test but never stored, so it must give no rows.
    OccurrenceCounts counts = counts_of({{"cell", 9}, {"membrane", 10}, {"dog", 2}});
    TermTable table;
};

TEST_F(TermTableRows, OnlyStoredEntriesGiveRowsOnePerDefinition) {
    // Expected rows: one per definition, synonyms joined by commas. "Save without meaning" gives
    // an empty definition. "Nucleus", opened with no count and stored as "nucleus", gives one row
    // with count 0 and definition " ".
    open_entry(table, "dog", counts); // opened, never stored
    store("cell", {"A cell is a unit.(Wikipedia)", "the unit of life(Wordnet)"},
          {"cell", "cubicle"});
    store("membrane", {"Save without meaning"});
    open_entry(table, "Nucleus", counts); // missing from the counts
    store_meaning(table, "nucleus", {}, {});
    EXPECT_THAT(
        gather_rows(table),
        ElementsAre(TermRow{"cell", "is a unit.(Source: Wikipedia)", 9, "cell,cubicle"},
                    TermRow{"cell", "is the unit of life(Source: Wordnet)", 9, "cell,cubicle"},
                    TermRow{"membrane", "", 10, ""}, TermRow{"nucleus", " ", 0, ""}));
}

TEST_F(TermTableRows, FirstStoreWinsAndReopeningResets) {
    // The second store_meaning is ignored, and a new open_entry discards the stored meaning.
    store("cell", {"a unit(Wikipedia)"});
    store_meaning(table, "cell", {"ignored(Wikipedia)"}, {});
    ASSERT_EQ(gather_rows(table).size(), 1u);
    EXPECT_EQ(gather_rows(table)[0].definition, "is a unit(Source: Wikipedia)");
    open_entry(table, "cell", counts);
    EXPECT_TRUE(gather_rows(table).empty());
}

TEST_F(TermTableRows, NewCsvMostFrequentFirstThenTheEntriesAreEmptied) {
    const testing::TempFolder results;
    // Rows are written most frequent first, and a field holding a comma is quoted. A term stored
    // without definitions is written with " ".
    store("cell", {"a unit, small(Wikipedia)"});
    store("membrane", {}, {"membrane", "tissue_layer"});
    // A fixed time makes the file name reproducible; the second download is 60 seconds later.
    const std::time_t when = 1700000000;
    const auto file = download_to_new_csv(table, results.path(), when);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->filename(), terms_file_name(when));
    EXPECT_THAT(file->filename().string(),
                ::testing::MatchesRegex(R"(Varnelo_Terms_[0-9]{6}_[0-9]{8}\.csv)"));
    EXPECT_EQ(read_file(*file), "Things,Definition,No. of Occurences,Synonyms\n"
                                "membrane, ,10,\"membrane,tissue_layer\"\n"
                                "cell,\"is a unit, small(Source: Wikipedia)\",9,\n");
    // After writing, the entry stays in the table but its count is cleared, so nothing is left to
    // download.
    EXPECT_TRUE(table.contains("cell"));
    EXPECT_FALSE(table.at("cell").count.has_value());
    // The second download finds nothing and writes nothing.
    EXPECT_EQ(download_to_new_csv(table, results.path(), when + 60), std::nullopt);
    EXPECT_EQ(list_folder(results.path()).size(), 1u);
}

TEST_F(TermTableRows, MissingResultsFolderFailsAndKeepsTheEntries) {
    store("cell", {"a unit(Wikipedia)"});
    // A missing results folder throws and the stored rows survive.
    EXPECT_THROW(download_to_new_csv(table, "/nonexistent/Results", 0), std::runtime_error);
    EXPECT_EQ(gather_rows(table).size(), 1u);
}

TEST_F(TermTableRows, MergeSumsSameTermAndDefinitionKeepsOtherSynonyms) {
    const testing::TempFolder folder;
    const auto file = folder / "terms.csv";
    // The file has an extra leading column, so columns are matched by header name, and the
    // rewritten header drops the extra one.
    write_file_atomically(file, "Extra,Things,Definition,No. of Occurences,Synonyms\n"
                                "x,cell,is a unit(Source: Wikipedia),3,cell\n"
                                "x,dog,,4,\n"
                                "x,apple,is a fruit,1,\n");
    store("cell", {"a unit(Wikipedia)"}, {"cubicle"});
    store("dog", {"Save without meaning"});
    store("membrane", {"a layer(Wordnet)"});
    ASSERT_TRUE(download_to_existing_csv(table, file));
    // Same term and definition sum counts: cell 3+9=12, dog 4+2=6. The file's synonym "cell" and
    // the new "cubicle" stay as separate rows, and "apple", only in the file, is kept.
    EXPECT_EQ(read_file(file), "Things,Definition,No. of Occurences,Synonyms\n"
                               "membrane,is a layer(Source: Wordnet),10,\n"
                               "dog,,6,\n"
                               "cell,is a unit(Source: Wikipedia),12,cell\n"
                               "cell,is a unit(Source: Wikipedia),12,cubicle\n"
                               "apple,is a fruit,1,\n");
    EXPECT_TRUE(gather_rows(table).empty());
}

TEST_F(TermTableRows, MergeOfAnIdenticalRowLeavesOneRowWithTheSum) {
    const testing::TempFolder folder;
    const auto file = folder / "terms.csv";
    write_file_atomically(file, "Things,Definition,No. of Occurences,Synonyms\n"
                                "cell,is a unit(Source: Wikipedia),3,\n");
    store("cell", {"a unit(Wikipedia)"});
    ASSERT_TRUE(download_to_existing_csv(table, file));
    // An identical row is not doubled: one row with 3+9=12.
    EXPECT_EQ(read_file(file), "Things,Definition,No. of Occurences,Synonyms\n"
                               "cell,is a unit(Source: Wikipedia),12,\n");
}

TEST_F(TermTableRows, AFileThatIsNotATermsCsvChangesNothing) {
    const testing::TempFolder folder;
    const auto file = folder / "terms.csv";
    // A missing count column, a count of 3.5 and an empty file each throw, leaving the file and
    // the stored entry untouched.
    for (const std::string content :
         {"Things,Definition,Synonyms\ncell,x,\n",
          "Things,Definition,No. of Occurences,Synonyms\ncell,x,3.5,\n", ""}) {
        write_file_atomically(file, content);
        store("cell", {"a unit(Wikipedia)"});
        EXPECT_THROW(download_to_existing_csv(table, file), std::runtime_error) << content;
        EXPECT_EQ(read_file(file), content);
        EXPECT_EQ(gather_rows(table).size(), 1u);
    }
    // A file that does not exist also throws.
    EXPECT_THROW(download_to_existing_csv(table, folder / "absent.csv"), std::runtime_error);
}

TEST_F(TermTableRows, NothingStoredMeansNoDownload) {
    const testing::TempFolder folder;
    const auto file = folder / "terms.csv";
    write_file_atomically(file, "Things,Definition,No. of Occurences,Synonyms\n");
    open_entry(table, "cell", counts);
    // An opened but unstored entry gives nothing to merge: false, and the file is not rewritten.
    EXPECT_FALSE(download_to_existing_csv(table, file));
    EXPECT_EQ(read_file(file), "Things,Definition,No. of Occurences,Synonyms\n");
}

} // namespace
} // namespace varnelo
