/*
 * Unit tests for the clustering pipeline, built around a 13-row terms fixture with a molecular
 * topic and a river topic, where "bank" has one definition in each. load_doc reads term and
 * definition rows from CSV and workbooks, doc_cleaner cuts a definition into tokens, and tfidf
 * turns the token lists into unit-length sparse rows, keeping only words within the document-share
 * limits. silhouette_score and cluster_count_range judge and bound the clustering, and
 * cluster_sentences labels rows with a seeded random engine. cluster_records and temp_clustering
 * chain these steps, and the last tests cover writing and prepending cluster CSV files.
 */
#include "Temp_Folder.hpp"
#include "clustering/Clustering.hpp"
#include "platform/Files.hpp"

#include <algorithm>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace varnelo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

const std::filesystem::path terms_csv = VARNELO_FIXTURES "/clustering/terms.csv";

// The molecular and the river definitions of the fixture share no word.
const std::set<std::string> molecular{"enzyme", "kinase", "ribosome", "receptor", "hormone"};

// Builds records whose term is the definition's index, for tests that need only definitions.
std::vector<DefinitionRecord> records(const std::vector<std::string>& definitions) {
    std::vector<DefinitionRecord> result;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        result.push_back({std::to_string(i), definitions[i]});
    }
    return result;
}

TEST(LoadDoc, ReadsTermAndDefinitionOfEveryRowLowerCasedAndCutBeforeTheSourceMark) {
    const auto docs = load_doc(terms_csv);
    ASSERT_EQ(docs.size(), 13u);
    EXPECT_EQ(docs[0].term, "enzyme");
    // The text is lower-cased and cut just before the source mark, which leaves the blank that
    // stood before it.
    EXPECT_EQ(docs[0].definition, "a protein that speeds up a chemical reaction in a living cell ");
    // Quoted, with a comma and a line break inside.
    EXPECT_EQ(docs[3].definition,
              "a protein in the cell membrane, which binds a chemical signal\nfrom outside the "
              "cell ");
    EXPECT_EQ(docs[4].term, "hormone");
    // No source mark: the whole text.
    EXPECT_EQ(docs[11].definition, "a stream of fresh water that flows into a larger river");
    EXPECT_EQ(docs[12].term, "rivière");
    EXPECT_EQ(docs[12].definition, "french for a river of fresh water flowing to the sea ");
}

// The .xlsx and .xls copies of the same table must give the same records as the .csv copy.
TEST(LoadDoc, ReadsAWorkbookAsAWorkbook) {
    const std::string tables = VARNELO_FIXTURES "/tables/terms";
    const auto from_csv = load_doc(tables + ".csv");
    ASSERT_EQ(from_csv.size(), 4u);
    for (const auto* workbook : {".xlsx", ".xls"}) {
        const auto docs = load_doc(tables + workbook);
        ASSERT_EQ(docs.size(), from_csv.size()) << workbook;
        for (std::size_t i = 0; i < docs.size(); ++i) {
            EXPECT_EQ(docs[i].term, from_csv[i].term) << workbook;
            EXPECT_EQ(docs[i].definition, from_csv[i].definition) << workbook;
        }
    }
}

// The header row is skipped, a row with one cell is dropped, a third cell is ignored, and the cut
// happens at the first of two source marks.
TEST(LoadDoc, SkipsTheHeaderAndRowsWithoutADefinitionAndNamesTheFileOfBadText) {
    const auto docs = definition_records(
        {{"Things", "Definition"}, {"lonely"}, {"Cell", "A Unit (Source: X) (Source: Y)", "3"}},
        "t.csv");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].term, "cell");
    EXPECT_EQ(docs[0].definition, "a unit ");

    try {
        // The error message must start with the file name and row 2, where rows are counted from 1
        // and the header counts.
        definition_records({{"Things", "Definition"}, {"cell", "bad \xff byte"}}, "t.csv");
        FAIL() << "invalid UTF-8 accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("t.csv: row 2: "));
    }
}

// Hyphens and full stops are removed before splitting, so "cell-wall" and "e.g." stay as one word
// each. Digits and non-ASCII letters split words, so "caf\xc3\xa9ine" gives "caf" and "ine".
TEST(DocCleaner, SplitsAtEveryNonLetterDropsStopwordsAndJoinsPunctuatedWords) {
    const struct {
        std::string definition;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a thin layer of lipids", {"thin", "layer", "lipids"}},
        {"the cell-wall, e.g. of plants", {"cellwall", "eg", "plants"}},
        // Digits and non-ASCII letters separate words.
        {"cell2wall 3d caf\xc3\xa9ine", {"cell", "wall", "caf", "ine"}},
        {"na\xc3\xafve cell", {"na", "cell"}},
        // Possessive pronouns and past-tense verbs of the stop list carry meaning here.
        {"its wall was thick", {"its", "wall", "was", "thick"}},
        {"their cells did divide", {"their", "cells", "did", "divide"}},
        // A stopword is recognised before the full stop goes.
        {"as it. is", {"it"}},
        {"- . --", {}},
    };
    // The definition is printed on failure to show which case broke.
    for (const auto& c : cases) {
        EXPECT_EQ(doc_cleaner(c.definition), c.tokens) << c.definition;
    }
}

TEST(Tfidf, WeightsCountsBySmoothedIdfAndScalesRowsToUnitLength) {
    // "cell" is in every definition, above the 96% limit.
    const auto m = tfidf({"cell banana cherry", "cell banana", "cell date date", "cell"});
    EXPECT_THAT(m.vocabulary, ElementsAre("banana", "cherry", "date"));
    ASSERT_EQ(m.rows.size(), 4u);
    // The idf is ln((1 + documents) / (1 + containing)) + 1. For banana, in 2 of 4, that is
    // ln(5/3) + 1, and for cherry, in 1 of 4, it is ln(5/2) + 1.
    const double banana = std::log(5.0 / 3.0) + 1;
    const double cherry = std::log(5.0 / 2.0) + 1;
    const double norm = std::hypot(banana, cherry);
    ASSERT_EQ(m.rows[0].size(), 2u);
    EXPECT_EQ(m.rows[0][0].column, 0u);
    EXPECT_NEAR(m.rows[0][0].value, banana / norm, 1e-12);
    EXPECT_NEAR(m.rows[0][1].value, cherry / norm, 1e-12);
    ASSERT_EQ(m.rows[2].size(), 1u);
    EXPECT_EQ(m.rows[2][0].column, 2u);
    // Row 2 has only "date", counted twice, and scaling a single entry to unit length gives 1.0.
    EXPECT_DOUBLE_EQ(m.rows[2][0].value, 1.0);
    // Row 3 held only the dropped "cell", so it has no entries.
    EXPECT_THAT(m.rows[3], IsEmpty());
}

TEST(Tfidf, KeepsWordsWhoseDocumentShareIsWithinBothLimitsInclusive) {
    const struct {
        std::size_t documents;
        std::size_t containing;
        bool kept;
    } cases[] = {{25, 1, true}, {26, 1, false}, {25, 24, true}, {25, 25, false}};
    for (const auto& c : cases) {
        std::vector<std::string> docs(c.documents, "filler");
        for (std::size_t i = 0; i < c.containing; ++i) {
            docs[i] += " probe";
        }
        const auto m = tfidf(docs);
        EXPECT_EQ(std::ranges::count(m.vocabulary, "probe"), c.kept ? 1 : 0)
            << c.containing << " of " << c.documents;
    }
}

// A one-column row. Zero is an empty row because sparse rows store no zero entries.
SparseRow point(double x) {
    return x == 0 ? SparseRow{} : SparseRow{{0, x}};
}

// For point 0, the mean distance inside its cluster is 1 and to the other cluster is (4 + 5) / 2 =
// 4.5. That gives s = (4.5 - 1) / 4.5 = 3.5/4.5.
TEST(Silhouette, MatchesHandComputedScores) {
    // 0 and 1 against 4 and 5: s = 3.5/4.5, 2.5/3.5, 2.5/3.5, 3.5/4.5.
    EXPECT_NEAR(silhouette_score({point(0), point(1), point(4), point(5)}, {0, 0, 1, 1}),
                (7.0 / 9 + 5.0 / 7) / 2, 1e-6);
    // A point alone in its cluster scores 0: (9/10 + 8/9 + 0) / 3.
    EXPECT_NEAR(silhouette_score({point(0), point(1), point(10)}, {0, 0, 1}), (0.9 + 8.0 / 9) / 3,
                1e-6);
    // With a single cluster there is no other cluster to compare against, so the score throws.
    EXPECT_THROW(silhouette_score({point(0), point(1)}, {0, 0}), std::invalid_argument);
}

TEST(ClusterCountRange, RunsFromThreeToHalfTheRecordsLessOne) {
    const struct {
        std::size_t records;
        std::size_t last;
    } cases[] = {{0, 0}, {7, 2}, {8, 3}, {9, 3}, {10, 4}, {5000, 2499}};
    for (const auto& c : cases) {
        const auto range = cluster_count_range(c.records);
        EXPECT_EQ(range.first, 3u);
        EXPECT_EQ(range.last, c.last) << c.records;
    }
}

TEST(ClusterSentences, SeparatesTwoDistantGroups) {
    // Rows 0 to 2 and 6 lie on columns 0 and 1, and rows 3 to 5 lie on columns 2 and 3. Row 6 is a
    // copy of row 0, so two identical points are in play.
    const std::vector<SparseRow> rows{{{0, 1.0}}, {{0, 0.9}, {1, 0.1}}, {{0, 0.95}},
                                      {{2, 1.0}}, {{2, 0.8}, {3, 0.2}}, {{2, 0.9}},
                                      {{0, 1.0}} /* a copy */};
    // Five seeds give five starting draws, and each must still split the groups the same way.
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        std::mt19937_64 random(seed);
        const auto labels = cluster_sentences(rows, 2, random);
        EXPECT_EQ(labels[0], labels[1]);
        EXPECT_EQ(labels[0], labels[2]);
        EXPECT_EQ(labels[0], labels[6]);
        EXPECT_EQ(labels[3], labels[4]);
        EXPECT_EQ(labels[3], labels[5]);
        EXPECT_NE(labels[0], labels[3]);
    }
}

TEST(TempClustering, KeepsTheTwoTopicsApartListsEveryClusterAndPutsATermInTwo) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        const auto result = temp_clustering(terms_csv, seed);
        // 13 records: k is 3, 4 or 5.
        ASSERT_GE(result.k, 3u);
        ASSERT_LE(result.k, 5u);
        ASSERT_EQ(result.clusters.size(), result.k);
        std::vector<std::string> listed;
        for (const auto& members : result.clusters) {
            ASSERT_FALSE(members.empty());
            // A cluster's topic is taken from its first member, or from its last member when the
            // first is "bank", since "bank" may belong to either topic.
            const bool first_molecular =
                molecular.contains(members.front()) ||
                (members.front() == "bank" && molecular.contains(members.back()));
            for (const auto& term : members) {
                if (term != "bank") {
                    EXPECT_EQ(molecular.contains(term), first_molecular) << term;
                }
            }
            listed.insert(listed.end(), members.begin(), members.end());
        }
        // Every term appears once in all the clusters together, except "bank", which appears
        // twice.
        EXPECT_THAT(listed, UnorderedElementsAreArray({"enzyme", "kinase", "ribosome", "receptor",
                                                       "hormone", "bank", "river", "creek", "delta",
                                                       "estuary", "bank", "tributary", "rivière"}));
        // The two definitions of "bank" are in different topics.
        EXPECT_EQ(std::ranges::count_if(
                      result.clusters, [](const auto& m) { return std::ranges::count(m, "bank"); }),
                  2);
        EXPECT_GT(result.silhouette, 0);
    }
}

TEST(TempClustering, TriesOnlyThreeClustersForEightAndNineRecordsAndFourForTen) {
    // Ten definitions in three topics: fruit, house and water, with row 9 mixing brick and house.
    // Taking the first 8, 9 or 10 rows moves the largest k from 3 to 4.
    const std::vector<std::string> pool{"red apple fruit",  "green apple fruit", "apple tree fruit",
                                        "stone wall house", "brick wall house",  "wall paint house",
                                        "river water fish", "sea water fish",    "lake water fish",
                                        "red brick house"};
    const struct {
        std::size_t records;
        std::size_t largest_k;
    } cases[] = {{8, 3}, {9, 3}, {10, 4}};
    for (const auto& c : cases) {
        const std::vector<std::string> definitions(pool.begin(), pool.begin() + c.records);
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            std::mt19937_64 random(seed);
            const auto result = cluster_records(records(definitions), random);
            EXPECT_GE(result.k, 3u);
            EXPECT_LE(result.k, c.largest_k) << c.records << " records";
            EXPECT_EQ(result.clusters.size(), result.k);
        }
    }
}

TEST(TempClustering, SaysWhyWhenThereIsNothingToCluster) {
    std::mt19937_64 random(1);
    // Seven copies are one short of the 8 definitions needed.
    const auto few = cluster_records(records(std::vector<std::string>(7, "a cell")), random);
    EXPECT_EQ(few.k, 0u);
    EXPECT_THAT(few.clusters, IsEmpty());
    EXPECT_EQ(few.nothing_to_cluster,
              "Nothing to cluster: the file holds 7 definitions, and at least 8 are needed.");

    // Every word is in every definition, above the 96% limit.
    const auto same =
        cluster_records(records({"cell wall", "cell wall", "the wall cell", "cell wall",
                                 "a cell wall", "cell wall", "wall cell", "cell, wall"}),
                        random);
    EXPECT_EQ(same.k, 0u);
    EXPECT_EQ(same.nothing_to_cluster, "Nothing to cluster: no word occurs in at least 4% and at "
                                       "most 96% of the definitions.");
}

TEST(TempClustering, IsReproducibleWithASeed) {
    // Two runs with seed 42 must agree on k, the members and the silhouette.
    const auto first = temp_clustering(terms_csv, 42);
    const auto second = temp_clustering(terms_csv, 42);
    EXPECT_EQ(first.k, second.k);
    EXPECT_EQ(first.clusters, second.clusters);
    EXPECT_EQ(first.silhouette, second.silhouette);
}

TEST(ClustersCsv, NewFileHoldsTheHeaderAndTheRowsQuotedWhereNeeded) {
    testing::TempFolder folder;
    const auto file = folder / "new.csv";
    // Clusters are numbered from 0, and members are joined with ", ". A field with a comma or a
    // quote is quoted, with inner quotes doubled.
    write_clusters_csv(file, cluster_rows({{"cell", "wall"}, {"\"x\""}}));
    EXPECT_EQ(read_file(file), "Cluster Number,Members\n0,\"cell, wall\"\n1,\"\"\"x\"\"\"\n");

    // tm_mon counts from 0 and tm_year from 1900. The name holds the time as HHMMSS and then
    // month, day and four-digit year, each padded with zeros.
    std::tm time{};
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    time.tm_mon = 0;
    time.tm_mday = 3;
    time.tm_year = 126;
    EXPECT_EQ(clusters_file_name(time), "Varnelo_Clusters_090507_01032026.csv");
}

TEST(ClustersCsv, AppendPutsTheNewRowsFirstAndRefusesAnotherHeader) {
    testing::TempFolder folder;
    const auto file = folder / "old.csv";
    write_file_atomically(file, "Cluster Number,Members\n7,\"a, b\"\n");
    // New rows go between the header and the old rows. Only fields that need quotes get them, so
    // "z" stays bare.
    ASSERT_TRUE(prepend_to_clusters_csv(file, {{"2", "x, y"}, {"0", "z"}}));
    EXPECT_EQ(read_file(file), "Cluster Number,Members\n2,\"x, y\"\n0,z\n7,\"a, b\"\n");

    // A header in the other order, an extra column or an empty file must make the call return
    // false and leave the file byte for byte unchanged.
    for (const std::string content :
         {"Members,Cluster Number\n1,a\n", "Cluster Number,Members,Extra\n", ""}) {
        write_file_atomically(file, content);
        EXPECT_FALSE(prepend_to_clusters_csv(file, {{"2", "x"}})) << content;
        EXPECT_EQ(read_file(file), content);
    }
}

} // namespace
} // namespace varnelo
