/*
 * Checks the resource-dictionary layer by writing dictionaries into a temporary folder, reading
 * them back and merging them with choose_dict, then comparing the result with hand-built
 * expectations. The merge tests fix which file wins for a shared URI, where that entry sits, and
 * what the per-file lists and the progress stream hold. The text tests compare dictionary_text
 * against a layout rebuilt with ordered_json. The parse tests feed malformed JSON and expect a
 * runtime_error whose message starts with the file name. The last tests cover Select and the
 * helpers that split a file name into stem and count.
 */
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "resources/Base_Selection.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace varnelo {
namespace {

// Builds a minimal class record with one label and a source, leaving every other list empty, which
// is all the merge tests read.
ThingRecord thing(std::string label, std::string source) {
    ThingRecord r;
    r.words = {std::move(label)};
    r.category = std::string(category_class);
    r.source_name = std::move(source);
    return r;
}

// Each test gets a fresh folder and progress stream; choose reads names from that folder, so a
// test must write each file it names unless it wants the read to fail.
class ChooseDict : public ::testing::Test {
protected:
    void write(const std::string& name, const ResourceDictionary& d) {
        write_resource_dictionary(folder / name, d);
    }
    SelectedBases choose(const std::vector<std::string>& names) {
        return choose_dict(names, folder.path(), progress);
    }
    testing::TempFolder folder;
    std::ostringstream progress;
};

// Cell is in both files: b's record replaces a's, but the URI keeps the slot a gave it, so base
// runs Cell, Wall, Leaf. Each base1 list is keyed by the file name without ".json" and keeps that
// file's own order. The shared prefix key takes b's value.
TEST_F(ChooseDict, LaterFileWinsFirstPositionStaysAndBothListsHoldTheSharedUri) {
    ResourceDictionary a;
    a.things.insert_or_assign("http://x/Cell", thing("cell", "Knowledge_Bases/a"));
    a.things.insert_or_assign("http://x/Wall", thing("wall", "Knowledge_Bases/a"));
    a.prefix.insert_or_assign("www.w3.org/2002/07/owl#", "owl");
    ResourceDictionary b;
    b.things.insert_or_assign("http://y/Leaf", thing("leaf", "Knowledge_Bases/b"));
    b.things.insert_or_assign("http://x/Cell", thing("Cell", "Knowledge_Bases/b"));
    b.prefix.insert_or_assign("www.w3.org/2002/07/owl#", "owl2");
    write("a (2).json", a);
    write("b (2).json", b);

    const auto s = choose({"a (2).json", "b (2).json"});

    std::vector<std::string> order;
    for (const auto& [uri, record] : s.base) {
        order.push_back(uri);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"http://x/Cell", "http://x/Wall", "http://y/Leaf"}));
    EXPECT_EQ(s.base.at("http://x/Cell").source_name, "Knowledge_Bases/b");
    EXPECT_EQ(s.base1.at("a (2)"), (std::vector<std::string>{"http://x/Cell", "http://x/Wall"}));
    EXPECT_EQ(s.base1.at("b (2)"), (std::vector<std::string>{"http://y/Leaf", "http://x/Cell"}));
    EXPECT_EQ(s.prefix.at("www.w3.org/2002/07/owl#"), "owl2");
    // One progress line per file, in the order given, each with two spaces after the colon.
    EXPECT_EQ(progress.str(), "Bases Selected:  a (2)\nBases Selected:  b (2)\n");
}

// Writing must escape non-ASCII, so no UTF-8 byte of the é appears in the file and the character
// beyond the BMP becomes a JSON surrogate pair; reading must rebuild the same UTF-8 label.
TEST_F(ChooseDict, NonAsciiLabelsSurviveTheRoundTrip) {
    ResourceDictionary d;
    d.things.insert_or_assign("http://x/Caf\u00e9",
                              thing("caf\u00e9 \U0001D504", "Knowledge_Bases/c"));
    write("c (1).json", d);
    const auto text = read_file(folder / "c (1).json");
    EXPECT_EQ(text.find("\xc3"), std::string::npos) << "the file must be pure ASCII";
    EXPECT_NE(text.find("\\ud835\\udd04"), std::string::npos);
    EXPECT_EQ(choose({"c (1).json"}).base.at("http://x/Caf\u00e9").words[0],
              "caf\u00e9 \U0001D504");
}

// A file without PREFIX, text that is not JSON and a missing file each fail the whole call even
// beside a good file, and the message must name the bad file.
TEST_F(ChooseDict, AFileThatIsNotADictionaryFailsTheWholeCallNamingIt) {
    ResourceDictionary good;
    good.things.insert_or_assign("http://x/A", thing("a", "Knowledge_Bases/a"));
    write("good (1).json", good);
    write_file_atomically(folder / "noprefix (1).json", R"({"http://x/B": {"words": ["b"]}})");
    write_file_atomically(folder / "broken (1).json", "{ not json");
    for (const std::string bad : {"noprefix (1).json", "broken (1).json", "absent (1).json"}) {
        try {
            choose({"good (1).json", bad});
            FAIL() << bad << " must fail the selection";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

// A file with only an empty PREFIX still gets a base1 entry under its stem holding an empty list;
// choosing no files leaves all three maps empty.
TEST_F(ChooseDict, EmptyPrefixMapAndEmptySelection) {
    write_file_atomically(folder / "bare (0).json", R"({"PREFIX": {}})");
    const auto s = choose({"bare (0).json"});
    EXPECT_TRUE(s.base.empty());
    EXPECT_TRUE(s.prefix.empty());
    EXPECT_TRUE(s.base1.at("bare (0)").empty());
    const auto none = choose({});
    EXPECT_TRUE(none.base.empty() && none.prefix.empty() && none.base1.empty());
}

// The layout a document tree of the JSON library gives, which every dictionary written so far
// has: the writer must keep it byte for byte.
std::string tree_layout(const ResourceDictionary& d) {
    // Each URI becomes an object with the ten members in this fixed order, and PREFIX comes last.
    // If a thing is itself named PREFIX, assigning tree["PREFIX"] overwrites its value but keeps
    // its first position, because ordered_json keeps insertion order.
    ordered_json tree = ordered_json::object();
    for (const auto& [uri, r] : d.things) {
        tree[uri] = {{"words", r.words},           {"types", r.types},
                     {"subclassof", r.subclassof}, {"subpropertyof", r.subpropertyof},
                     {"inverseof", r.inverseof},   {"comment", r.comment},
                     {"domain", r.domain},         {"range", r.range},
                     {"category", r.category},     {"source_name", r.source_name}};
    }
    ordered_json prefix = ordered_json::object();
    for (const auto& [key, name] : d.prefix) {
        prefix[key] = name;
    }
    tree["PREFIX"] = std::move(prefix);
    return tree.dump(4, ' ', true);
}

// The cases cover quote, tab, backslash, newline and DEL escapes, empty strings, a default record,
// an empty dictionary and a thing named PREFIX.
TEST(DictionaryText, IsTheLayoutOfTheJsonLibrary) {
    ThingRecord full;
    full.words = {"caf\u00e9 \U0001D504", "\"quoted\"\tand\\"};
    full.types = {"http://x.org/T"};
    full.subclassof = {"a", "b", "c"};
    full.comment = {"line\nbreak", ""};
    full.range = {"\x7f"};
    full.category = "Classes";
    full.source_name = "Knowledge_Bases/t";
    ResourceDictionary empty;
    ResourceDictionary d;
    d.things.insert({"http://x.org/A", full});
    d.things.insert({"http://x.org/\u00e9", ThingRecord{}});
    d.prefix.insert({"x.org/o#", "o"});
    d.prefix.insert({"www.w3.org/2002/07/owl#", "owl"});
    // A thing named "PREFIX" is overwritten in its place by the prefix map, as it always was.
    ResourceDictionary named_prefix = d;
    named_prefix.things.insert({"PREFIX", full});
    named_prefix.things.insert({"http://x.org/Z", full});
    for (const auto* dictionary : {&empty, &d, &named_prefix}) {
        EXPECT_EQ(dictionary_text(*dictionary), tree_layout(*dictionary));
    }
    // The round trip is checked only for d, since in named_prefix the PREFIX record is replaced by
    // the prefix map.
    EXPECT_EQ(parse_resource_dictionary(dictionary_text(d), "d").things, d.things);
}

// A label ending in a lone UTF-8 lead byte must throw with the path followed by ": not UTF-8".
TEST(DictionaryText, ALabelThatIsNotUtf8FailsTheWriteNamingTheFile) {
    testing::TempFolder folder;
    ThingRecord cut;
    cut.words = {"cut \xc3"};
    ResourceDictionary d;
    d.things.insert({"http://x.org/A", cut});
    try {
        write_resource_dictionary(folder / "d (1).json", d);
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find((folder / "d (1).json").string() + ": not UTF-8"),
                  std::string::npos)
            << e.what();
    }
    // A failed write must leave no file at the target path.
    EXPECT_FALSE(std::filesystem::exists(folder / "d (1).json"));
}

// Duplicate keys follow one rule at every level: a key keeps the place where it first appeared and
// the value it last had. So A stays first with words a3, B ends up "Named Individual" and k maps
// to "two". The unknown nested member "extra" is skipped, and PREFIX is not counted among the
// things.
TEST(ParseResourceDictionary, RepeatedKeysKeepTheFirstPlaceAndTheLastValue) {
    const auto d = parse_resource_dictionary(
        R"({"http://x/A": {"words": ["a"], "extra": {"deep": [1, {"x": null}]}},
            "http://x/B": {"words": ["b"], "category": "Classes", "category": "Named Individual"},
            "PREFIX": {"k": "one", "k": "two"},
            "http://x/A": {"words": ["a2"], "words": ["a3"]}})",
        "d.json");
    ASSERT_EQ(d.things.size(), 2u);
    EXPECT_EQ(d.things.begin()->first, "http://x/A");
    EXPECT_EQ(d.things.at("http://x/A").words, std::vector<std::string>{"a3"});
    EXPECT_EQ(d.things.at("http://x/B").category, "Named Individual");
    EXPECT_EQ(d.prefix.at("k"), "two");
}

// One rejected input and the message expected right after the file name and ": ".
struct BadDictionary {
    const char* json;
    const char* message;
};

// Lets gtest print the JSON text of a failing case instead of raw bytes.
void PrintTo(const BadDictionary& c, std::ostream* out) {
    *out << c.json;
}

class ParseBadDictionary : public ::testing::TestWithParam<BadDictionary> {};

TEST_P(ParseBadDictionary, NamesTheFileAndWhatIsWrong) {
    try {
        parse_resource_dictionary(GetParam().json, "Dictionaries/bad (1).json");
        FAIL() << "accepted " << GetParam().json;
    } catch (const std::runtime_error& e) {
        // rfind at position 0 returns 0 only when the message starts with the expected prefix.
        EXPECT_EQ(std::string(e.what()).rfind(
                      std::string("Dictionaries/bad (1).json: ") + GetParam().message, 0),
                  0u)
            << e.what();
    }
}

// 1e999 overflows a double and is reported as "not JSON", as is the last case, which lacks its
// closing brace.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBadDictionary,
    ::testing::Values(
        BadDictionary{"[]", "not a resource dictionary: the top level is not an object"},
        BadDictionary{R"({"http://x/A": {}})", "not a resource dictionary: no \"PREFIX\""},
        BadDictionary{R"({"PREFIX": []})", "\"PREFIX\" is not an object"},
        BadDictionary{R"({"PREFIX": {"k": 1}})", "\"PREFIX\" maps \"k\" to a number"},
        BadDictionary{R"({"http://x/A": "a", "PREFIX": {}})", "a thing record is not a JSON"},
        BadDictionary{R"({"http://x/A": {"words": "a"}, "PREFIX": {}})",
                      "member \"words\" is not a list"},
        BadDictionary{R"({"http://x/A": {"words": [1e999]}, "PREFIX": {}})", "not JSON"},
        BadDictionary{R"({"http://x/A": {"words": [["a"]]}, "PREFIX": {}})",
                      "member \"words\" holds a list, not a string"},
        BadDictionary{R"({"http://x/A": {"category": ["a"]}, "PREFIX": {}})",
                      "member \"category\" is not a string"},
        BadDictionary{R"({"http://x/A": {"words": ["a"]}, "PREFIX": {})", "not JSON"}));

// A non-zero flag picks the name at the same index, and order follows the name list.
TEST(Select, ReturnsTickedNamesInListOrder) {
    EXPECT_EQ(Select({0, 1, 1, 0}, {"a.json", "b.json", "c.json", "d.json"}),
              (std::vector<std::string>{"b.json", "c.json"}));
    EXPECT_TRUE(Select({0, 0}, {"a.json", "b.json"}).empty());
}

// count is empty when the last parentheses do not hold a number.
struct NameCase {
    const char* file;
    const char* resource;
    const char* display;
    std::optional<std::uint64_t> count;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.file;
}

class ResourceNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ResourceNames, TakeNameAndCountFromTheLastParentheses) {
    const auto& c = GetParam();
    EXPECT_EQ(resource_name(c.file), c.resource);
    EXPECT_EQ(display_name(c.resource), c.display);
    EXPECT_EQ(thing_count(c.resource), c.count);
}

// Every ".json" is removed, so "a.json.json (3).json" gives "a (3)". The display name drops only
// the last parenthesised group, so "(v2)" stays. A non-numeric group like "(x)" is still dropped
// but gives no count, and a name with no group passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceNames,
    ::testing::Values(NameCase{"pizza (12).json", "pizza (12)", "pizza", 12},
                      NameCase{"Pizza (97).json", "Pizza (97)", "Pizza", 97},
                      NameCase{"cells (v2) (40).json", "cells (v2) (40)", "cells (v2)", 40},
                      NameCase{"a.json.json (3).json", "a (3)", "a", 3},
                      NameCase{"notes.txt", "notes.txt", "notes.txt", std::nullopt},
                      NameCase{"odd (x).json", "odd (x)", "odd", std::nullopt}));

// Builds the file name from a stem and a count, producing the same "stem (n).json" form that
// resource_name reads back.
TEST(ResourceNames, FileNameFromStemAndCount) {
    EXPECT_EQ(dictionary_file_name("pizza", 97), "pizza (97).json");
}

} // namespace
} // namespace varnelo
