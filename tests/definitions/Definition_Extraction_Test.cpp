/*
 * Tests the definition layer on three levels. First, request_url's path and query for each source.
 * Second, each source's fetch-and-extract function against fixture pages on a LoopbackSite. Third,
 * the extract:: functions and get_synonyms on small inline pages. SourcesFindingNothing relies on
 * the site's 404 page for every unregistered path. Requests that cannot finish are expected to
 * throw DefinitionRequestError, naming the address or the time limit.
 */
#include "Loopback_Site.hpp"
#include "definitions/Definition_Extraction.hpp"
#include "platform/Files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string page(const std::string& name) {
    return read_file(VARNELO_FIXTURES "/definitions/" + name);
}

// Fills all seven service addresses with the same base, so one host or site serves every source.
Settings::Services all_at(const std::string& base) {
    return {base, base, base, base, base, base, base};
}

// ---- request forms ------------------------------------------------------------------------

struct FormCase {
    // One parameter row: the term, the source, and the exact text expected after the base address.
    const char* term;
    DefinitionSource source;
    const char* after_base;
};

// Lets gtest name a failing row by its source key and term instead of raw bytes.
void PrintTo(const FormCase& c, std::ostream* out) {
    *out << source_key(c.source) << ' ' << c.term;
}

class RequestForm : public ::testing::TestWithParam<FormCase> {};

// The expected URL is the base followed by after_base with nothing in between.
TEST_P(RequestForm, PathAndQueryAfterTheBaseAddress) {
    const auto& c = GetParam();
    EXPECT_EQ(request_url(c.source, c.term, all_at("https://host")),
              std::string("https://host") + c.after_base);
}

// Fixed WordNet query after s=term, reused by the trailing-slash test.
constexpr const char* wordnet_tail =
    "&sub=Search+WordNet&o2=&o0=1&o8=1&o1=1&o7=&o5=&o9=&o6=&o3=&o4=&h=0";

// Across these rows, spaces become "_", "%20", "+" or "-" depending on the source. A run of blanks
// or a tab collapses to one joiner, and reserved and non-ASCII characters are percent-encoded.
INSTANTIATE_TEST_SUITE_P(
    Definitions, RequestForm,
    ::testing::Values(
        // The singular only for the sources that ask for it.
        FormCase{"dogs", DefinitionSource::wikipedia, "/wiki/dogs"},
        FormCase{"dogs", DefinitionSource::merriam_webster, "/dictionary/dog"},
        FormCase{"dogs", DefinitionSource::free_dictionary, "/dogs"},
        FormCase{"dogs", DefinitionSource::mesh, "/mesh/?term=dog%5BMeSH+Terms%5D"},
        FormCase{"dogs", DefinitionSource::cambridge, "/us/dictionary/english/dog"},
        FormCase{"dogs", DefinitionSource::wiktionary, "/wiki/dog"},
        FormCase{"dog", DefinitionSource::merriam_webster, "/dictionary/dog"},
        FormCase{"dog", DefinitionSource::wordnet,
                 "/perl/webwn?s=dog&sub=Search+WordNet&o2=&o0=1&o8=1&o1=1&o7=&o5=&o9=&o6=&o3=&o4="
                 "&h=0"},
        // Multi-word terms: each source's joiner, never a singular.
        FormCase{"red blood cells", DefinitionSource::wikipedia, "/wiki/red_blood_cells"},
        FormCase{"red blood cells", DefinitionSource::merriam_webster,
                 "/dictionary/red%20blood%20cells"},
        FormCase{"red blood cells", DefinitionSource::mesh,
                 "/mesh/?term=red+blood+cells%5BMeSH+Terms%5D"},
        FormCase{"red blood cells", DefinitionSource::free_dictionary, "/red+blood+cells"},
        FormCase{"red blood cells", DefinitionSource::cambridge,
                 "/us/dictionary/english/red-blood-cells"},
        FormCase{"red  blood\tcells", DefinitionSource::wiktionary, "/wiki/red_blood_cells"},
        // Two runs of word characters but no blank: the multi-word branch leaves it whole.
        FormCase{"x-rays", DefinitionSource::merriam_webster, "/dictionary/x-rays"},
        // A term can never reach outside its place in the path or the query.
        FormCase{"c++ & co/x?y#z", DefinitionSource::wikipedia, "/wiki/c%2B%2B_%26_co%2Fx%3Fy%23z"},
        FormCase{"café", DefinitionSource::mesh, "/mesh/?term=caf%C3%A9%5BMeSH+Terms%5D"}));

// A base ending in "/" still gives a single slash before "perl".
TEST(RequestForm, TrailingSlashOfABaseAddressIsNotDoubled) {
    EXPECT_EQ(request_url(DefinitionSource::wordnet, "dog", all_at("http://host/")),
              std::string("http://host/perl/webwn?s=dog") + wordnet_tail);
}

// ---- every source against a page served on the loopback interface -------------------------

class Sources : public ::testing::Test {
protected:
    // The MeSH page here has a scope note. The free dictionary has a long sense list under /dogs
    // and a single-sense page under /x-ray.
    testing::LoopbackSite site{{
        {"/wiki/dogs", page("wikipedia.html")},
        {"/dictionary/dog", page("merriam_webster.html")},
        {"/mesh/", page("mesh.html")},
        {"/dogs", page("free_dictionary_senses.html")},
        {"/x-ray", page("free_dictionary_single.html")},
        {"/us/dictionary/english/dog", page("cambridge.html")},
        {"/wiki/dog", page("wiktionary.html")},
        {"/perl/webwn", page("wordnet.html")},
    }};
    // An immediately invoked lambda lets settings use site.base(). This works only because site is
    // declared first, since members are initialised in declaration order.
    Settings settings = [this] {
        Settings s;
        s.services = all_at(site.base());
        return s;
    }();
};

TEST_F(Sources, WikipediaTakesTheFirstSentenceWithTheCopulaLowerCasedAndDecomposed) {
    // The sentence keeps its leading blank and is lower-cased.
    EXPECT_EQ(Wikipedia("dogs", settings),
              " the dog (canis familiaris) is a domesticated descendant of the wolf.");
    // Wikipedia is asked for the plural as typed.
    EXPECT_EQ(site.requests().back().path, "/wiki/dogs");
}

TEST_F(Sources, MerriamWebsterTakesTheFirstDefinitionSpanOfEveryDivOnce) {
    // Each expected entry carries the "(Merriam-Webster)" tag.
    EXPECT_THAT(MerriamWebster("dogs", settings),
                ElementsAre("a highly variable domestic mammal(Merriam-Webster)",
                            "a male fishing dog(Merriam-Webster)"));
}

TEST_F(Sources, MeshTakesTheFirstScopeNoteParagraphUntrimmed) {
    // Blanks on both sides are kept.
    EXPECT_EQ(Mesh("dogs", settings), "  The oxygen-carrying cells of the blood.  ");
    // get_param_value gives the decoded value, so the encoded brackets read as "[" and "]".
    EXPECT_EQ(site.requests().back().get_param_value("term"), "dog[MeSH Terms]");
}

TEST_F(Sources, FreeDictionaryKeepsOnlyBracketedSensesOfALongList) {
    // Only senses containing a bracket survive, with their sense numbers stripped.
    EXPECT_THAT(free_dictionary("dogs", settings),
                ElementsAre("Sense 2 of the word (with a bracket). More.(Free Dictionary)",
                            "Sense 7 of the word (with a bracket). More.(Free Dictionary)",
                            "Sense 11 of the word (with a bracket). More.(Free Dictionary)"));
}

TEST_F(Sources, FreeDictionaryReadsSingleSensesForAMultiWordTerm) {
    EXPECT_THAT(
        free_dictionary("x-ray", settings),
        ElementsAre("Electromagnetic radiation of very short wavelength.(Free Dictionary)"));
}

TEST_F(Sources, CambridgeTakesExactClassDivsOnceWithoutColonsAndLineFeeds) {
    // The second entry shows a colon removed and a line feed dropped with no blank put in its
    // place ("isunpleasant").
    EXPECT_THAT(cambridge("dogs", settings),
                ElementsAre("a common animal with four legs, kept by people as a pet "
                            "(Cambridge Dictionary)",
                            "a man who isunpleasant not to be trusted(Cambridge Dictionary)"));
    // Cambridge is asked with a browser-like User-Agent.
    EXPECT_THAT(site.requests().back().get_header_value("User-Agent"),
                ::testing::StartsWith("Mozilla/5.0 (X11; Linux x86_64)"));
}

TEST_F(Sources, WiktionaryCutsTheFirstOrderedListAfterItsFirstFullStop) {
    EXPECT_EQ(wikitionary("dogs", settings),
              "A mammal, Canisfamiliaris, kept as a pet.(Wikitionary)");
}

TEST_F(Sources, WordnetKeepsEveryLineAfterItsFirstBracketRepeatsAndEmptiesIncluded) {
    // Duplicates and an empty line are kept as they are.
    EXPECT_THAT(Wordnet("dogs", settings),
                ElementsAre("dog, domestic dog (a member of the genus Canis)",
                            "dog, domestic dog (a member of the genus Canis)",
                            "a line without a closing bracket", ""));
    EXPECT_EQ(site.requests().back().get_param_value("s"), "dog");
    // WordNet's User-Agent names the program instead.
    EXPECT_NE(site.requests().back().get_header_value("User-Agent").find("Varnelo"),
              std::string::npos);
}

TEST_F(Sources, OfferedDefinitionsCarryTheChoosersTags) {
    // offered_definitions appends each source's tag. MeSH's tag follows the untrimmed blanks, and
    // WordNet's empty line becomes a bare "(Wordnet)".
    EXPECT_THAT(offered_definitions(DefinitionSource::wikipedia, "dogs", settings),
                ElementsAre(" the dog (canis familiaris) is a domesticated descendant of the "
                            "wolf.(Wikipedia)"));
    EXPECT_THAT(offered_definitions(DefinitionSource::mesh, "dogs", settings),
                ElementsAre("  The oxygen-carrying cells of the blood.  (MeSH)"));
    EXPECT_THAT(offered_definitions(DefinitionSource::wordnet, "dogs", settings),
                ElementsAre("dog, domestic dog (a member of the genus Canis)(Wordnet)",
                            "dog, domestic dog (a member of the genus Canis)(Wordnet)",
                            "a line without a closing bracket(Wordnet)", "(Wordnet)"));
}

// Raw extractors give "" and nullopt here, yet every source's offered list must be empty.
TEST(SourcesFindingNothing, GiveNoOfferedDefinition) {
    // Every other path gets the site's 404 page: a paragraph without any copula and no list.
    testing::LoopbackSite site({{"/mesh/", page("mesh_without_note.html")}});
    Settings settings;
    settings.services = all_at(site.base());
    EXPECT_EQ(Wikipedia("cats", settings), "");
    EXPECT_EQ(Mesh("cats", settings), std::nullopt);
    for (const auto source : definition_sources_in_query_order) {
        EXPECT_THAT(offered_definitions(source, "cats", settings), IsEmpty()) << source_key(source);
    }
}

// A refused connection and a server that never answers must both throw. The error names the
// request address in one case and the time limit in the other.
TEST(SourceFailure, RefusedConnectionAndSilentServerEndTheLookUpWithTheAddress) {
    Settings refused;
    refused.services = all_at("http://127.0.0.1:1");
    try {
        Wikipedia("dog", refused);
        FAIL() << "a refused connection must fail";
    } catch (const DefinitionRequestError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("http://127.0.0.1:1/wiki/dog"));
    }

    // A silent site holds each request until it is destroyed, so only the time limit can end the
    // call.
    testing::LoopbackSite silent({}, true);
    Settings hung;
    hung.services = all_at(silent.base());
    // A one-second limit keeps the test short and is the figure expected in the message.
    hung.definition_timeout_seconds = 1;
    try {
        cambridge("dog", hung);
        FAIL() << "a server that never answers must fail";
    } catch (const DefinitionRequestError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("time limit of 1 s"));
    }
}

// ---- the rules' quirks, on small pages ------------------------------------------------------

TEST(Extraction, WikipediaCopulaIsFoundAsASubstringInListOrder) {
    // "is" inside "This" decides, so the sentence with "was a" is taken for "is".
    EXPECT_EQ(extract::wikipedia("<p>This animal was a dog. It barks.</p>"),
              "this animal was a dog.");
    // The copula is looked for case-sensitively, the pieces in lower case.
    EXPECT_EQ(extract::wikipedia("<p>Cells are small. Blood carries them.</p>"),
              "cells are small.");
    // The test pins that a paragraph opening with a line feed yields nothing.
    EXPECT_EQ(extract::wikipedia("<p>\nA dog is an animal.</p>"), "");
    EXPECT_EQ(extract::wikipedia("<p>No copula here at all.</p>"), "");
    // Only paragraph text is read: the same sentence in a div gives nothing.
    EXPECT_EQ(extract::wikipedia("<div>A dog is an animal.</div>"), "");
}

// Builds a Definition block of count ds-list divs, the first `bracketed` of them ending in "
// (bracketed)". For example, senses(2, 1) gives "1. sense 1 (bracketed)" and "2. sense 2".
std::string senses(int count, int bracketed) {
    std::string html = "<div id=\"Definition\">";
    for (int i = 1; i <= count; ++i) {
        html += "<div class=\"ds-list\">" + std::to_string(i) + ". sense " + std::to_string(i) +
                (i <= bracketed ? " (bracketed)" : "") + "</div>";
    }
    return html + "</div>";
}

// The bracket filter applies only above ten senses. Ten plain senses are all kept, eleven plain
// ones give none, and twelve with three bracketed give those three.
TEST(Extraction, FreeDictionaryFiltersOnlyMoreThanTenSenses) {
    EXPECT_EQ(extract::free_dictionary(senses(10, 0), false).size(), 10u);
    EXPECT_EQ(extract::free_dictionary(senses(11, 0), false).size(), 0u);
    EXPECT_THAT(extract::free_dictionary(senses(12, 3), false),
                ElementsAre("sense 1 (bracketed)(Free Dictionary)",
                            "sense 2 (bracketed)(Free Dictionary)",
                            "sense 3 (bracketed)(Free Dictionary)"));
    // A sense number may follow a tag's ">" in the text as well as a blank.
    EXPECT_THAT(
        extract::free_dictionary(
            "<div id=Definition><div class=ds-list>&gt;3. after a bracket</div></div>", false),
        ElementsAre("after a bracket(Free Dictionary)"));
    // ds-list divs outside a Definition block are ignored.
    EXPECT_THAT(extract::free_dictionary("<div class=ds-list>1. no block</div>", false), IsEmpty());
}

TEST(Extraction, MissingStructuresGiveNothing) {
    EXPECT_EQ(extract::mesh("<p>No scope note.</p>"), std::nullopt);
    EXPECT_EQ(extract::wiktionary("<ul><li>No ordered list.</li></ul>"), "");
    // An ordered list with no full stop still gives the bare tag.
    EXPECT_EQ(extract::wiktionary("<ol><li>No full stop</li></ol>"), "(Wikitionary)");
    // "a: b" becomes "a b" once its colon is dropped, and then matches the second div, so a single
    // entry remains.
    EXPECT_THAT(extract::cambridge("<div class=\"def ddef_d db\">a: b</div>"
                                   "<div class=\"def ddef_d db\">a b</div>"),
                ElementsAre("a b(Cambridge Dictionary)"));
}

TEST(Synonyms, LemmaNamesOfEverySynsetInWordNetOrder) {
    // Lemma names join words with "_", keep their case, and an unknown word gives an empty list.
    const auto names = get_synonyms("red blood cells");
    EXPECT_THAT(names, ElementsAre("red_blood_cell", "RBC", "erythrocyte"));
    const auto dog = get_synonyms("dog");
    EXPECT_EQ(dog.front(), "dog");
    // Repeats stay: the caller removes them.
    EXPECT_GT(std::count(dog.begin(), dog.end(), "dog"), 1);
    EXPECT_THAT(get_synonyms("qwzxv"), IsEmpty());
}

} // namespace
} // namespace varnelo
