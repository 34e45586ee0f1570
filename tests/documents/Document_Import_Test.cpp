/*
 * Tests for turning documents into plain text. They cover how the extension is read, how each of
 * the five formats (.txt, .rtf, .docx, .pdf, .doc) comes out, how failures and size limits are
 * reported, and how the DOCX and PDF helpers behave on their own. Fixtures come from the source
 * tree. Documents made on the spot are written into temporary folders. import_error turns an
 * expected throw into its message, so each case can check that the message names the file and the
 * fault.
 */
#include "Docx_Writer.hpp"
#include "Temp_Folder.hpp"
#include "documents/Document_Import.hpp"
#include "platform/Files.hpp"

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace varnelo {
namespace {

using ::testing::HasSubstr;

const std::filesystem::path fixtures = std::filesystem::path(VARNELO_FIXTURES) / "documents";

// The message of what `import_document` throws, or a failure when it throws nothing.
std::string import_error(const std::string& path) {
    // ADD_FAILURE does not stop the test. The empty string it returns then also fails the caller's
    // HasSubstr checks, so one missing throw shows up in both places.
    try {
        import_document(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    ADD_FAILURE() << path << " was imported";
    return {};
}

TEST(DocumentExtension, IsTheFileNamesEndFromItsLastFullStop) {
    // Only the file name's last full stop counts. The dot in "v1.2" is in a folder name, so that
    // path has no extension. Case is kept as written, so "report.TXT" gives ".TXT".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/me/report.txt", ".txt"}, {"report.TXT", ".TXT"}, {"notes.tar.docx", ".docx"},
        {"/home/v1.2/notes", ""},        {"/home/me/notes", ""}, {"", ""}};
    for (const auto& [path, extension] : cases) {
        EXPECT_EQ(document_extension(path), extension) << path;
    }
}

TEST(ImportDocument, OfficeDocumentsGiveTheirText) {
    // Made by a real office program from one document: paragraphs, accents and Greek, two
    // empty paragraphs, a tab, a line break, a two-by-two table, a second page.
    const std::string head = "Cells divide by mitosis.\nCafé naïve Ångström – α-helix and β-sheet"
                             "\n\n\nName\tValue\nfirst line\nsecond line\n";
    // RTF puts a table row on one line with a tab after each cell, trailing one included, and ends
    // every paragraph with a line break.
    EXPECT_EQ(import_document(fixtures / "sample.rtf"),
              head + "Organelle\tFunction\t\nRibosome\tProtein synthesis\t\nSecond page.\n");
    // DOCX puts each cell on its own line. An empty paragraph stands before the page break, and
    // the text has no final line break.
    EXPECT_EQ(import_document(fixtures / "sample.docx"),
              head + "Organelle\nFunction\nRibosome\nProtein synthesis\n\nSecond page.");

    const auto doc = import_document(fixtures / "sample.doc");
    EXPECT_THAT(doc, HasSubstr(head));
    // The .doc text shows table cells padded with spaces and split by a bar, so only a pattern is
    // checked here.
    EXPECT_THAT(doc, ::testing::ContainsRegex("Ribosome +\\|Protein synthesis"));
    EXPECT_THAT(doc, ::testing::EndsWith("Second page.\n"));

    // Line breaks are deleted, not replaced, so neighbouring lines run together.
    const auto pdf = import_document(fixtures / "sample.pdf");
    EXPECT_THAT(pdf, ::testing::StartsWith("Cells divide by mitosis.Café naïve Ångström"));
    EXPECT_THAT(pdf, ::testing::EndsWith(" Second page."));
    // Neither line breaks nor page breaks survive in PDF text.
    EXPECT_EQ(pdf.find_first_of("\n\f"), std::string::npos);
}

// The extension .doc alone does not decide the reader. The content must pick RTF or DOCX, or the
// results would differ from the fixtures' own.
TEST(ImportDocument, RtfAndDocxSavedAsDocAreReadAsWhatTheyAre) {
    testing::TempFolder folder;
    std::filesystem::copy_file(fixtures / "sample.rtf", folder / "rich.doc");
    std::filesystem::copy_file(fixtures / "sample.docx", folder / "open.doc");
    EXPECT_EQ(import_document(folder / "rich.doc"), import_document(fixtures / "sample.rtf"));
    EXPECT_EQ(import_document(folder / "open.doc"), import_document(fixtures / "sample.docx"));
}

TEST(ImportDocument, OnlyTheFiveExtensionsExactlyAsWrittenAreRead) {
    testing::TempFolder folder;
    // Any other extension, including the five in another case, gives empty text rather than an
    // error.
    for (const auto* name : {"report.TXT", "notes.md", "README", "paper.Pdf"}) {
        write_file_atomically(folder / name, "Some text.");
        EXPECT_EQ(import_document(folder / name), "") << name;
    }
    // An empty path has no extension either, so it gives empty text too.
    EXPECT_EQ(import_document(""), "");
}

TEST(ImportDocument, PlainTextIsUtf8WithWindowsAndMacLineEndsRead) {
    testing::TempFolder folder;
    // Windows "\r\n" and a lone Mac "\r" each become one "\n". The closing empty line is kept.
    write_file_atomically(folder / "notes.txt", "α\r\nβ\rγ\n\n");
    EXPECT_EQ(import_document(folder / "notes.txt"), "α\nβ\nγ\n\n");
}

TEST(ImportDocument, FailuresNameTheFileAndWhatWasWrong) {
    testing::TempFolder folder;
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    // Each case needs both the full path and its own reason in the message. Latin-1 bytes fail as
    // "wrong encoding" in both plain text and RTF.
    const std::vector<Case> cases = {
        {"latin1.txt", "caf\xe9", "wrong encoding"},
        {"latin1.rtf", "{\\rtf1 caf\xe9}", "wrong encoding"},
        {"plain.rtf", "Just text.", "not an RTF document"},
        {"damaged.docx", "PK\x03\x04 half an archive", "not a readable Word document"},
        {"damaged.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog", "damaged or not a PDF"},
        // Found by fuzzing: the number sizes the table poppler rebuilds and searches, which took
        // it 30 s for these 2 KB.
        {"object-number.pdf", read_file(fixtures / "object-number-past-the-file.pdf"),
         "damaged PDF document: object number 2200000 is larger than the file"},
        {"damaged.doc",
         "Not a Word file at all, but long enough to be looked at by antiword. "
         "Not a Word file at all, but long enough to be looked at by antiword.",
         "antiword cannot read it"},
    };
    for (const auto& c : cases) {
        write_file_atomically(folder / c.name, c.content);
        const auto message = import_error(folder / c.name);
        EXPECT_THAT(message, HasSubstr((folder / c.name).string())) << c.name;
        EXPECT_THAT(message, HasSubstr(c.message)) << c.name;
    }
    // A missing file fails for every one of the five readers, and the message names the path it
    // looked for.
    for (const auto* missing : {"gone.txt", "gone.rtf", "gone.docx", "gone.pdf", "gone.doc"}) {
        EXPECT_THAT(import_error(folder / missing), HasSubstr((folder / missing).string()));
    }
}

TEST(ImportDocument, TextOverTenMegabytesIsRefused) {
    testing::TempFolder folder;
    // Exactly max_document_text characters is still accepted, and its full length comes back. One
    // more character is refused.
    write_file_atomically(folder / "limit.txt", std::string(max_document_text, 'a'));
    EXPECT_EQ(import_document(folder / "limit.txt").size(), max_document_text);
    write_file_atomically(folder / "huge.txt", std::string(max_document_text + 1, 'a'));
    EXPECT_THAT(import_error(folder / "huge.txt"), HasSubstr("larger than 10 MB"));
    std::string paragraphs;
    const std::string megabyte(1024 * 1024, 'a');
    // Eleven paragraphs of one MiB each take the DOCX text past the same limit after extraction,
    // not just the file on disk.
    for (int i = 0; i < 11; ++i) {
        paragraphs += "<w:p><w:r><w:t>" + megabyte + "</w:t></w:r></w:p>";
    }
    testing::write_docx(folder / "huge.docx", paragraphs);
    EXPECT_THAT(import_error(folder / "huge.docx"), HasSubstr("larger than 10 MB"));
}

TEST(DocxParagraphs, FollowTheBodyInDocumentOrder) {
    struct Case {
        const char* what;
        std::string body;
        std::string text;
    };
    // Each case replaces case.docx in place, because write_zip truncates an existing archive.
    const std::vector<Case> cases = {
        {"two empty paragraphs give two line breaks",
         "<w:p><w:r><w:t>A</w:t></w:r></w:p><w:p/><w:p></w:p>", "A\n\n"},
        {"runs, entities, tabs and breaks; tab stops are not tabs",
         R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>)"
         R"(<w:r><w:t xml:space="preserve">R&amp;D </w:t><w:tab/><w:t>x</w:t></w:r>)"
         "<w:r><w:br/><w:t>y</w:t><w:noBreakHyphen/><w:t>z</w:t></w:r></w:p>",
         "R&D \tx\ny-z"},
        {"deleted text and field instructions are not shown",
         "<w:p><w:r><w:delText>old</w:delText></w:r><w:r><w:instrText>HYPERLINK</w:instrText>"
         "</w:r><w:r><w:t>new</w:t></w:r></w:p>",
         "new"},
        {"table cells row by row, then what follows",
         "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b"
         "</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>c</w:t></w:r></w:p>",
         "a\nb\nc"},
        {"a text box follows its paragraph once, without its fallback copy",
         "<w:p><w:r><w:t>outer</w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">"
         "<w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></mc:Choice>"
         "<mc:Fallback><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent>"
         "</mc:Fallback></mc:AlternateContent></w:r><w:r><w:t> again</w:t></w:r></w:p>",
         "outer again\nbox"},
    };
    testing::TempFolder folder;
    for (const auto& c : cases) {
        testing::write_docx(folder / "case.docx", c.body);
        EXPECT_EQ(import_document(folder / "case.docx"), c.text) << c.what;
    }
}

TEST(DocxParagraphs, DamagedOrForeignArchivesAreRefused) {
    testing::TempFolder folder;
    // A valid ZIP without the Word main part, such as a spreadsheet, is refused by naming the part
    // it lacks.
    testing::write_zip(folder / "sheet.docx", "xl/workbook.xml", "<workbook/>");
    EXPECT_THAT(import_error(folder / "sheet.docx"), HasSubstr("has no word/document.xml"));
    testing::write_zip(folder / "cut.docx", "word/document.xml",
                       testing::word_body("<w:p><w:r><w:t>cut").substr(0, 200));
    EXPECT_THAT(import_error(folder / "cut.docx"), HasSubstr("damaged Word document: line 1"));
}

TEST(DocxParagraphs, AZipBombIsRefusedBeforeItIsInflated) {
    testing::TempFolder folder;
    const std::size_t limit = 1024 * 1024;
    // The entry declares over 2 MiB uncompressed, against a 1 MiB limit. It is refused from that
    // declared size alone, as the word "declares" in the message shows.
    testing::write_docx(folder / "bomb.docx",
                        "<w:p><w:r><w:t>" + std::string(2 * limit, ' ') + "</w:t></w:r></w:p>");
    EXPECT_THAT([&] { docx_paragraphs(folder / "bomb.docx", limit); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("declares")));

    // The same archive lying about its size is stopped once the limit has come out.
    auto bytes = read_file(folder / "bomb.docx");
    const auto set_size = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>(i == 1 ? 0x01 : 0); // 256 bytes
        }
    };
    // Offset 22 in a local file header and offset 24 in a central directory entry hold the ZIP
    // uncompressed size, stored little-endian. Writing 00 01 00 00 into both makes the entry claim
    // 256 bytes while it still inflates to over 2 MiB.
    set_size(bytes.find("PK\x03\x04") + 22);
    set_size(bytes.find("PK\x01\x02") + 24);
    write_file_atomically(folder / "liar.docx", bytes);
    EXPECT_THAT(
        [&] { docx_paragraphs(folder / "liar.docx", limit); },
        ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("inflates to more than 1 MB")));
}

TEST(JoinPdfPages, SplitsAtTwoBlanksAndDeletesLineBreaks) {
    struct Case {
        std::vector<std::string> pages;
        std::string text;
    };
    // Two blanks end a piece, and each piece loses its line breaks. Pieces left empty are dropped
    // and the rest are joined by one space. Pages are joined the same way, so "one\n" and "two
    // three" become "one two three".
    const std::vector<Case> cases = {
        {{"Alpha  Beta\nGamma"}, "Alpha BetaGamma"},
        {{"one\n", "two  three"}, "one two three"},
        {{"A  \n  B"}, "A  B"}, // the piece "\n" is not empty before its line break goes
        {{"A   B"}, "A  B"},    // three blanks: two split, one stays with the next piece
        {{"  A  ", "", "    "}, "A"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(join_pdf_pages(c.pages), c.text) << ::testing::PrintToString(c.pages);
    }
}

TEST(PdfPageTexts, GivesEachPageInOrder) {
    const auto pages = pdf_page_texts(fixtures / "sample.pdf");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_THAT(pages[0], ::testing::StartsWith("Cells divide by mitosis.\n"));
    EXPECT_THAT(pages[0], HasSubstr("Protein synthesis"));
    // Any number of trailing line breaks may follow the last page's text.
    EXPECT_THAT(pages[1], ::testing::MatchesRegex("Second page.\n*"));

    // A page set in two columns is read column by column, not line by line across both.
    const auto columns = pdf_page_texts(fixtures / "two-columns.pdf");
    ASSERT_FALSE(columns.empty());
    // Line breaks stay within a column here. Only join_pdf_pages deletes them.
    EXPECT_THAT(columns[0], HasSubstr("Almost half of all Australian primary school\nchildren are "
                                      "mild to moderately iodine deficient,\nresearchers say."));
}

TEST(DocText, AFileNamedLikeAnOptionIsReadAsAFile) {
    testing::TempFolder folder(true);
    // The copy goes to the current directory under a name starting with a dash, where a program
    // taking its arguments as options could mistake it for one. It must still be read as the file.
    std::filesystem::copy_file(fixtures / "sample.doc", "-s.doc");
    EXPECT_EQ(import_document("-s.doc"), import_document(fixtures / "sample.doc"));
}

TEST(DocText, AMissingAntiwordIsReportedAsSuch) {
    const std::string path = std::getenv("PATH");
    testing::TempFolder empty;
    ::setenv("PATH", empty.path().c_str(), 1);
    const auto message = import_error(fixtures / "sample.doc");
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_THAT(message, HasSubstr("cannot run antiword"));
    EXPECT_THAT(message, HasSubstr("sample.doc"));
}

} // namespace
} // namespace varnelo
