/*
 * Checks two helpers of the query module against files written into a temporary folder:
 * prefix_lines, which reads the namespace prefixes declared on an RDF/XML root start tag, and
 * store_query_upload, which copies a chosen file into Knowledge_Bases. Each prefix test writes a
 * small document, calls prefix_lines on it, and compares the resulting lines either with a fixed
 * list or with what a parse of the whole text gives. The error test checks that a failure message
 * names its file. Every case reuses one file name, so each loop pass overwrites the previous
 * document.
 */
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "query/SPARQL.hpp"
#include "resources/Base_Creation.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

using Lines = std::vector<std::string>;

TEST(PrefixLinesTest, PrefixedDeclarationsOfTheRootStartTag) {
    struct Case {
        const char* name;
        const char* root;
        Lines expected;
    };
    const Case cases[] = {
        {"base and default namespace are skipped, in either order in the file",
         R"(<rdf:RDF xmlns="http://e.org/d#" xml:base="http://e.org/d"
                     xmlns:fam="http://e.org/family#" xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)",
         {"fam: http://e.org/family#", "rdf: http://www.w3.org/1999/02/22-rdf-syntax-ns#"}},
        {"a later prefix of the same IRI wins in the earlier one's place",
         R"(<rdf:RDF xml:base="http://e.org/d" xmlns="http://e.org/d#" xmlns:a="http://x#"
                     xmlns:b="http://y#" xmlns:c="http://x#" xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)",
         {"c: http://x#", "b: http://y#", "rdf: http://www.w3.org/1999/02/22-rdf-syntax-ns#"}},
        {"a default namespace past the first two attributes is skipped, not fatal",
         R"(<rdf:RDF xml:base="http://e.org/d" xmlns:a="http://a#" xmlns:b="http://b#"
                     xmlns="http://e.org/d#" xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)",
         {"b: http://b#", "rdf: http://www.w3.org/1999/02/22-rdf-syntax-ns#"}},
        {"an IRI holding \"=\" keeps it",
         R"(<rdf:RDF xml:base="http://e.org/d" xmlns="http://e.org/d#" xmlns:q="http://e.org/?a=b#"
                     xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)",
         {"q: http://e.org/?a=b#", "rdf: http://www.w3.org/1999/02/22-rdf-syntax-ns#"}},
    };
    // A single folder serves every case; writing onto.rdf again replaces the previous case's
    // document.
    const testing::TempFolder folder;
    for (const auto& c : cases) {
        // Adds the case name to any failure reported inside this pass.
        SCOPED_TRACE(c.name);
        const auto file = folder / "onto.rdf";
        // The root tag is wrapped in an XML declaration and a body with one Description and a
        // closing tag, so the document is complete beyond the start tag under test.
        write_file_atomically(file, std::string("<?xml version=\"1.0\"?>\n") + c.root +
                                        "\n<rdf:Description rdf:about=\"http://e.org/x\"/>"
                                        "\n</rdf:RDF>\n");
        EXPECT_EQ(query::prefix_lines(file), c.expected);
    }
}

// The prefixes as a parse of the whole document gives them (the IRIs are distinct in the cases).
Lines whole_document_prefixes(const std::string& text) {
    // The text is serialised under the same name the tests write, and its root declarations are
    // read back from that result.
    const auto serialised = serialised_text(text, "onto.rdf");
    Lines lines;
    for (const auto& declaration : root_declarations(serialised)) {
        std::string iri;
        // Every '"' and '>' character is dropped, so only the bare IRI is kept for the comparison.
        for (const char c : declaration.value) {
            if (c != '"' && c != '>') {
                iri += c;
            }
        }
        // The same "prefix: IRI" shape that prefix_lines returns, so the two vectors compare
        // directly.
        lines.push_back(std::string(declaration.prefix) + ": " + iri);
    }
    return lines;
}

// Only the root's start tag is parsed, so what stands before it, or in it, must not cut it short
// or change what a parse of the whole document gives.
TEST(PrefixLinesTest, AsTheWholeDocumentGivesThemWhateverPrecedesTheRoot) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    const std::string body = "\n<rdf:Description rdf:about=\"http://e.org/x\"/>\n</rdf:RDF>\n";
    // The cases cover entity references (&fam;, &rdf;) that must be expanded as a full parse would
    // expand them; a comment holding a decoy rdf:RDF tag; a processing instruction with '>' inside
    // quotes; no XML declaration at all; and a self-closing root with no body.
    const Case cases[] = {
        {"a document type with entities used in the declarations",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE rdf:RDF [\n  <!ENTITY fam \"http://e.org/family#\" >\n"
         "  <!ENTITY rdf \"" +
             rdf +
             "\" >\n] >\n<rdf:RDF xml:base=\"http://e.org/d\" xmlns=\"http://e.org/d#\" "
             "xmlns:fam=\"&fam;\" xmlns:rdf=\"&rdf;\">" +
             body},
        {"comments and instructions holding markup before the root",
         "<?xml version=\"1.0\"?>\n<!-- <rdf:RDF xmlns:no=\"http://no#\"> -->\n"
         "<?style href=\"a>b\"?>\n<rdf:RDF xml:base=\"http://e.org/d\" xmlns=\"http://e.org/d#\" "
         "xmlns:a=\"http://a#\" xmlns:rdf=\"" +
             rdf + "\">" + body},
        {"no declaration, and a \">\" inside an attribute value",
         "<rdf:RDF xml:base=\"http://e.org/d\" xmlns=\"http://e.org/d#\" "
         "xmlns:q=\"http://e.org/?a>b#\" xmlns:rdf=\"" +
             rdf + "\">" + body},
        {"an empty root", "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"" + rdf + "\"/>\n"},
    };
    const testing::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder / "onto.rdf";
        write_file_atomically(file, c.text);
        // Compared with a whole-document parse rather than a fixed list, so both readings must
        // agree on every case.
        EXPECT_EQ(query::prefix_lines(file), whole_document_prefixes(c.text));
    }
}

// missing.rdf is never written and empty.rdf holds text without markup, so one file cannot be read
// and the other has no root.
TEST(PrefixLinesTest, UnreadableOrRootlessFileNamesTheFile) {
    const testing::TempFolder folder;
    write_file_atomically(folder / "empty.rdf", "no markup at all");
    for (const auto& name : {"missing.rdf", "empty.rdf"}) {
        try {
            query::prefix_lines(folder / name);
            // Reached only if no exception was thrown; the test then records a failure and moves
            // on to the next name.
            ADD_FAILURE() << name << " gave prefixes";
        } catch (const std::runtime_error& e) {
            // The message must contain the file name; e.what() is streamed so the full message
            // shows when this check fails.
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

TEST(StoreQueryUploadTest, CopiesUnderItsOwnNameReplacingTheOldFile) {
    const testing::TempFolder workdir(true);
    std::filesystem::create_directories("Knowledge_Bases");
    // An older file under the same name is planted so the copy must replace it.
    write_file_atomically("Knowledge_Bases/onto.v2.owl", "old");
    std::filesystem::create_directories("my.files");
    write_file_atomically("my.files/onto.v2.owl", "new");
    // The two-dot name comes back whole, so the returned name is the source's full file name.
    EXPECT_EQ(query::store_query_upload(workdir / "my.files/onto.v2.owl"), "onto.v2.owl");
    EXPECT_EQ(read_file("Knowledge_Bases/onto.v2.owl"), "new");
    // One entry only: the old file was overwritten rather than kept beside a second copy.
    EXPECT_EQ(list_folder("Knowledge_Bases").size(), 1u);
}

} // namespace
} // namespace varnelo
