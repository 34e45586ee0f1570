/*
 * Unit tests of the annotation functions on in-memory input. They cover respacing of marks,
 * splitting a text into linked and plain runs, prefix labels of URIs, coverage sentences, a whole
 * annotation run over a selected base, and the exploration of a whole text. keys builds a MatchMap
 * whose records carry only a URI. shown flattens runs into one string with each link bracketed, so
 * one expected string states both the run texts and where the links fall.
 */
#include "annotation/Annotation.hpp"
#include "platform/Text.hpp"
#include "resources/Hierarchy_Fixture.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace varnelo {
namespace {

// insert_or_assign lets a later pair with the same key replace the earlier one's URI.
MatchMap keys(const std::vector<std::pair<std::string, std::string>>& key_uris) {
    MatchMap map;
    for (const auto& [key, uri] : key_uris) {
        MatchRecord record;
        record.uri = uri;
        map.insert_or_assign(key, record);
    }
    return map;
}

// The runs as the text box shows them, links in brackets with their URI.
std::string shown(const std::vector<TextRun>& runs) {
    std::string out;
    for (const auto& run : runs) {
        // A run with an empty URI counts as plain text; any other run is written as [text|uri].
        out += run.uri.empty() ? run.text : "[" + run.text + "|" + run.uri + "]";
    }
    return out;
}

// The expected strings show the rule. A mark whose first occurrence has no blank after it gets
// blanks on both sides everywhere, as in ".x" and "wall.\tEnd.". In "a, b,c" each comma only gains
// a blank before it, the later ",c" included.
TEST(Respace, TheFirstOccurrenceDecidesForEveryOccurrence) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"The cell membrane. The cell wall.\n", "The cell membrane . The cell wall .\n"},
        {"a (b) c", "a ( b ) c"},
        {".x", " . x"},
        {"a, b,c", "a , b ,c"},
        {"cell's wall.\tEnd.", "cell ' s wall . \tEnd . "},
        {"no marks here\n", "no marks here\n"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(respace(text), expected) << text;
    }
}

// The cases expect matching to ignore case and to link "stars" for the key "star". A key inside a
// longer word such as "start" is not linked, marks stay outside the links, and newlines or double
// blanks between words become single blanks.
TEST(LinkMatches, EveryCharacterOfTheTextStaysAroundTheLinks) {
    struct Case {
        std::string text;
        MatchMap matches;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"The cell membrane . The cell wall .\n",
         keys({{"cell membrane", "u:m"}, {"cell wall", "u:w"}}),
         "The [cell membrane|u:m] . The [cell wall|u:w] ."},
        {"See Jupiter! A star.", keys({{"Jupiter", "u:j"}}), "See [Jupiter|u:j]! A star."},
        {"A star-forming star", keys({{"star", "u:s"}}), "A [star|u:s]-forming [star|u:s]"},
        {"stars shine on Jupiter stars", keys({{"Jupiter", "u:j"}, {"star", "u:s"}}),
         "[stars|u:s] shine on [Jupiter|u:j] [stars|u:s]"},
        {"Cells and cells\n\nand  CELLS", keys({{"cells", "u:c"}}),
         "[cells|u:c] and [cells|u:c] and [cells|u:c]"},
        {"start star", keys({{"star", "u:s"}}), "start [star|u:s]"},
        {"Zellkörper und Zellkörper", keys({{"zellkörper", "u:z"}}),
         "[zellkörper|u:z] und [zellkörper|u:z]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(link_matches(c.text, c.matches)), c.expected) << c.text;
    }
}

// With an empty map the label comes from the URI alone. With namespaces, the example.org/ontology/
// URI contains both "example.org/" and "example.org/ontology/" and gets the label of the longer
// one.
TEST(PrefixLabel, DerivedFromTheUriUnlessANamespaceKeyOccursInIt) {
    const PrefixMap none;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://purl.obolibrary.org/obo/CL_12", "CL"},
        {"http://www.w3.org/2002/07/owl#Thing", "owl"},
        {"http://example.org/ontology/Person", "ontology"},
        {"http://example.org/a#b/Person", ""},
        {"urn:x", "urn:"},
    };
    for (const auto& [uri, label] : cases) {
        EXPECT_EQ(prefix_label(uri, none), label) << uri;
    }
    const PrefixMap prefix{{"purl.obolibrary.org/obo/", "obo"},
                           {"example.org/", "ex"},
                           {"example.org/ontology/", "onto"}};
    EXPECT_EQ(prefix_label("http://purl.obolibrary.org/obo/CL_12", prefix), "obo");
    EXPECT_EQ(prefix_label("http://example.org/ontology/Person", prefix), "onto");
}

// Worked number: the percentage is 5 of the 97 in the resource name's brackets, 5 / 97 * 100 =
// 5.154639..., not 5 of the 120 words, and the name is shown without " (97)".
TEST(CoverageTexts, CountsWordsAndPercentage) {
    const auto rows = coverage_percentage(Coverage{{"Pizza (97)", 5}});
    EXPECT_EQ(coverage_texts(rows, 120),
              std::vector<std::string>{"Things found- 5 in 120 words (stopwords excluded). "
                                       "Coverage of Pizza is 5.154639175257731"});
}

// Puts every URI of the people base under the single resource name "people (7)" in base1.
SelectedBases people_selection() {
    SelectedBases selected;
    selected.base = testing::people_base();
    for (const auto& [uri, thing] : selected.base) {
        selected.base1["people (7)"].push_back(uri);
    }
    return selected;
}

TEST(AnnotationRun, LinksTheTextAndLinesTheIndividuals) {
    std::ostringstream diagnostics;
    const auto run =
        annotation_run("Ann met Bob.  Teachers teach.\n", people_selection(), diagnostics);
    EXPECT_EQ(shown(run.text_runs), "[Ann|" + testing::people("Ann") + "] met [Bob|" +
                                        testing::people("Bob") + "] . [Teachers|" +
                                        testing::people("Teacher") + "] teach .");
    // run.text keeps the input's double blank and final newline, while the runs join their pieces
    // with single blanks. The three coverage hits are Ann, Bob and Teachers.
    EXPECT_EQ(run.text, "Ann met Bob .  Teachers teach .\n");
    ASSERT_EQ(run.named_entity_lines.size(), 2u);
    EXPECT_EQ(run.named_entity_lines[0].labels,
              (std::vector<std::string>{"Ann", "Person", "Agent"}));
    // Lines of a run carry shifted_first_key, matching the shifted numbering the annotate command
    // prints.
    EXPECT_EQ(run.named_entity_lines[0].first_key, shifted_first_key);
    // "met", "Bob.", "", "Teachers", "teach." less stopwords: the empty piece counts.
    EXPECT_EQ(run.word_count, 6u);
    ASSERT_EQ(run.coverage.size(), 1u);
    EXPECT_EQ(run.coverage[0].count, 3u);
    EXPECT_NE(diagnostics.str().find("TIME TAKEN (search and retrieval): "), std::string::npos);
}

TEST(AnnotationRun, NothingMatchedKeepsTheTextAsRead) {
    std::ostringstream diagnostics;
    const std::string text = "Nothing here.\n\nAt all.\n";
    const auto run = annotation_run(text, people_selection(), diagnostics);
    // With no match there are no runs at all, and the text comes back exactly as read, without
    // respacing.
    EXPECT_TRUE(run.text_runs.empty());
    EXPECT_EQ(run.text, text);
    EXPECT_TRUE(run.named_entity_lines.empty());
}

TEST(ExploreText, CandidatesOfTheWholeTextWithTheirCounts) {
    std::ostringstream diagnostics;
    const std::string text = "The Bank of the West lends money. The red cell grows. The red cell "
                             "divides.\n";
    const auto found = explore_text(text, diagnostics);
    EXPECT_EQ(found.input_string, text);
    EXPECT_EQ(found.POS_dict, found.entire_pos);
    // Each class name must appear in class_counts in lower case. With the sizes also equal, no two
    // names can share a lower-case form.
    for (const auto& c : found.class_name) {
        EXPECT_TRUE(found.class_counts.contains(to_lower(c))) << c;
    }
    EXPECT_EQ(found.class_name.size(), found.class_counts.size());
    EXPECT_NE(diagnostics.str().find("TIME TAKEN: "), std::string::npos);
    // to_json must write the nine results in this fixed order, the same order the explore command
    // prints.
    const auto json = to_json(found);
    std::vector<std::string> names;
    for (const auto& [key, value] : json.items()) {
        names.push_back(key);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"entire_pos", "input_string", "POS_dict",
                                               "class_counts", "relation_counts", "instance_counts",
                                               "class_name", "relations", "instances"}));
}

} // namespace
} // namespace varnelo
