/*
 * Checks read_table on CSV and on both Excel workbook formats, including workbooks assembled here
 * with libzip. A Table holds the column headings and rows of TableCell values, each missing,
 * number or text. The shown helper turns a row into strings for comparison. The tests cover how
 * the format is chosen from the path, how headings and row widths are filled out, how xlsx cells
 * and strings are resolved, and that every error message starts with the file's path.
 */
#include "Temp_Folder.hpp"
#include "platform/Files.hpp"
#include "platform/Table_Reader.hpp"

#include <gtest/gtest.h>
#include <zip.h>

namespace varnelo {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// VARNELO_FIXTURES is a build-time macro naming the fixture folder.
const fs::path tables = fs::path(VARNELO_FIXTURES) / "tables";

// What a row shows: each cell's text, with missing cells as "<missing>" and numbers marked.
std::vector<std::string> shown(const std::vector<TableCell>& row) {
    std::vector<std::string> out;
    for (const auto& cell : row) {
        // Numbers keep their source text, so "#1e3" shows the text as written rather than a
        // reformatted value.
        switch (cell.kind) {
        case TableCell::Kind::missing:
            out.push_back("<missing>");
            break;
        case TableCell::Kind::number:
            out.push_back("#" + cell.text);
            break;
        case TableCell::Kind::text:
            out.push_back(cell.text);
            break;
        }
    }
    return out;
}

// The terms table was written as CSV and converted by LibreOffice Calc to both workbook formats;
// all three must read as the same records.
TEST(TableReader, CsvAndBothWorkbookFormatsGiveTheSameRecords) {
    const std::vector<std::vector<std::string>> expected{
        {"cell", "The basic unit of life, found in every organism", "#3", "<missing>"},
        {"nucleus", "<missing>", "#2", "kernel, core"},
        {"Caf\u00e9 wall", "A wall of 2.5 microns", "<missing>", "<missing>"},
        {"mitochondrion", "An organelle that makes energy", "#12", "powerhouse"}};
    // The same expectations apply to the CSV and to both converted workbooks, so their cell kinds
    // must agree too: for example "3" must be a number in each.
    for (const char* name : {"terms.csv", "terms.xlsx", "terms.xls"}) {
        SCOPED_TRACE(name);
        const Table table = read_table(tables / name);
        EXPECT_EQ(table.columns, (std::vector<std::string>{"Things", "Definition",
                                                           "No. of Occurences", "Synonyms"}));
        ASSERT_EQ(table.rows.size(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            EXPECT_EQ(shown(table.rows[r]), expected[r]);
        }
        // The parsed number is kept beside its text, here 12 from the cell "12".
        EXPECT_EQ(table.rows[3][2].number, 12);
        EXPECT_EQ(table.column_index("Definition"), 1u);
        // Column lookup is case sensitive: the lower-case name finds nothing.
        EXPECT_FALSE(table.column_index("definition").has_value());
    }
}

TEST(TableReader, TheWholePathDecidesTheFormat) {
    TempFolder folder;
    fs::create_directories(folder / "old.xls.d");
    // Workbook bytes under a .csv name inside a folder called old.xls.d read as a four-row table.
    // The format comes from the whole path string, not from the extension alone.
    fs::copy_file(tables / "terms.xlsx", folder / "old.xls.d/terms.csv");
    EXPECT_EQ(read_table(folder / "old.xls.d/terms.csv").rows.size(), 4u);

    fs::copy_file(tables / "terms.csv", folder / "old.xls.d/plain.csv");
    // The same path rule makes real CSV text there fail as a workbook, and the message names the
    // path.
    try {
        read_table(folder / "old.xls.d/plain.csv");
        FAIL() << "a CSV file read as a workbook gave no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("old.xls.d/plain.csv: not an Excel workbook"),
                  std::string::npos)
            << e.what();
    }

    fs::copy_file(tables / "terms.csv", folder / "terms.txt");
    // An unrecognised extension and an empty path both give an empty table rather than an error.
    const Table none = read_table(folder / "terms.txt");
    EXPECT_TRUE(none.columns.empty());
    EXPECT_TRUE(none.rows.empty());
    EXPECT_TRUE(read_table("").columns.empty());
}

TEST(TableReader, CsvRowsWiderThanTheHeadingAndRowsOfEmptyCells) {
    TempFolder folder;
    // The heading has an empty middle cell, then come a blank line, a row one cell wider than the
    // heading, a row of empty cells, and a row of number-like texts.
    write_file_atomically(folder / "t.csv", "Child,,Parent\n\na,b,c,extra\n,,\n-0.5,1e3,12abc\n");
    const Table table = read_table(folder / "t.csv");
    // The empty heading becomes "Unnamed: 1", and the extra cell of row "a,b,c,extra" adds
    // "Unnamed: 3".
    EXPECT_EQ(table.columns,
              (std::vector<std::string>{"Child", "Unnamed: 1", "Parent", "Unnamed: 3"}));
    // The blank line gives no row, while ",," is kept as a row.
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(shown(table.rows[0]), (std::vector<std::string>{"a", "b", "c", "extra"}));
    // The three empty cells of ",," become missing cells, padded to the four columns.
    EXPECT_EQ(shown(table.rows[1]), std::vector<std::string>(4, "<missing>"));
    EXPECT_EQ(shown(table.rows[2]),
              (std::vector<std::string>{"#-0.5", "#1e3", "12abc", "<missing>"}));
}

void add_part(zip_t* archive, const char* name, const std::string& content) {
    // With freep 0, libzip does not take ownership of the buffer, and it reads buffer sources when
    // the archive is closed. The content strings must therefore live until zip_close, which they
    // do in write_workbook.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    ASSERT_NE(source, nullptr);
    // ZIP_FL_OVERWRITE replaces an entry of the same name. An ASSERT failure here returns only
    // from this helper.
    ASSERT_GE(zip_file_add(archive, name, source, ZIP_FL_OVERWRITE), 0);
}

// Spreadsheet writers differ in what they use; this one keeps strings inline, splits shared
// strings into rich-text runs with phonetic hints, and leaves out cell references.
void write_workbook(const fs::path& path, const std::string& sheet) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    // "Second" is listed first and reaches first.xml through rId7 by an absolute target. The sheet
    // with sheetId 1 reaches the empty other.xml. The tests get their rows from first.xml, so the
    // reader takes the first listed sheet and resolves an absolute target from the package root.
    const std::string workbook =
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<sheets><sheet name="Second" sheetId="2" r:id="rId7"/>)"
        R"(<sheet name="First" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    const std::string rels =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="x/worksheet" Target="worksheets/other.xml"/>)"
        R"(<Relationship Id="rId7" Type="x/worksheet" Target="/xl/worksheets/first.xml"/>)"
        R"(<Relationship Id="rId3" Type="x/sharedStrings" Target="strings.xml"/>)"
        R"(</Relationships>)";
    // Shared string 0 is "Child". String 1 joins its runs into "plant cell" and drops the phonetic
    // hint.
    const std::string strings =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<si><t>Child</t></si><si><r><t>plant </t></r><r><t>cell</t></r>)"
        R"(<rPh><t>hint</t></rPh></si></sst>)";
    add_part(archive, "xl/workbook.xml", workbook);
    add_part(archive, "xl/_rels/workbook.xml.rels", rels);
    // The shared strings use a non-standard part name, found only through the rId3 relationship.
    add_part(archive, "xl/strings.xml", strings);
    add_part(archive, "xl/worksheets/first.xml", sheet);
    add_part(archive, "xl/worksheets/other.xml", "<worksheet/>");
    ASSERT_EQ(zip_close(archive), 0);
}

// Row 1 gives the headings, and the missing B1 becomes "Unnamed: 1". Row 3 has cells without
// references, placed in order, plus a boolean and D3, which sets the width to four. Row 4 has
// references out of order and a styled E4 with no value, which does not widen the table.
TEST(TableReader, XlsxInlineAndRichStringsNumbersAndEmptyCells) {
    TempFolder folder;
    const std::string sheet =
        R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<sheetData>)"
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="inlineStr"><is><t>Parent</t></is></c></row>)"
        R"(<row r="3"><c t="inlineStr"><is><t xml:space="preserve"> wall </t></is></c>)"
        R"(<c t="b"><v>1</v></c><c r="D3"><v>0.5</v></c></row>)"
        R"(<row r="4"><c r="C4" t="s"><v>1</v></c><c r="B4" t="str"><v>part of</v></c>)"
        R"(<c r="E4" s="3"/></row>)"
        R"(</sheetData></worksheet>)";
    write_workbook(folder / "book.xlsx", sheet);
    const Table table = read_table(folder / "book.xlsx");
    EXPECT_EQ(table.columns,
              (std::vector<std::string>{"Child", "Unnamed: 1", "Parent", "Unnamed: 3"}));
    // Only rows 3 and 4 hold data, so the absent row 2 produces no row.
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(shown(table.rows[0]),
              (std::vector<std::string>{" wall ", "TRUE", "<missing>", "#0.5"}));
    EXPECT_EQ(shown(table.rows[1]),
              (std::vector<std::string>{"<missing>", "part of", "plant cell", "<missing>"}));
}

TEST(TableReader, BrokenTablesNameTheFile) {
    TempFolder folder;
    // The sheet names shared string 9, but only two exist.
    write_workbook(folder / "bad.xlsx", R"(<worksheet><sheetData><row><c t="s"><v>9</v></c>)"
                                        R"(</row></sheetData></worksheet>)");
    // The file starts with the zip signature but is not a zip.
    write_file_atomically(folder / "cut.xlsx", "PK\x03\x04 not really a zip");
    // A spreadsheet's CSV export in a Windows code page.
    write_file_atomically(folder / "latin1.csv", "Term,Definition\ncaf\xe9,a place\n");
    const std::vector<std::pair<fs::path, std::string>> cases{
        {folder / "bad.xlsx", "names a shared string that does not exist"},
        {folder / "cut.xlsx", "cannot open the workbook"},
        {folder / "missing.xls", "cannot open"},
        {folder / "latin1.csv", "not UTF-8 text (invalid byte at offset 19)"},
        // A few kilobytes of zip that declare a part of gigabytes.
        {tables / "huge-declared-part.xlsx", "bytes, more than the"}};
    for (const auto& [path, message] : cases) {
        try {
            read_table(path);
            ADD_FAILURE() << path << " read without error";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // Each message must start with the file's path and ": ", whichever part of reading
            // failed.
            EXPECT_TRUE(what.starts_with(path.string() + ": ")) << what;
            EXPECT_NE(what.find(message), std::string::npos) << what;
        }
    }
}

} // namespace
} // namespace varnelo
