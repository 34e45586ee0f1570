/*
 * Checks the CSV reader and writer on their own. The reader must handle a leading byte-order mark,
 * CRLF and LF endings, blank lines and quoted fields holding commas, line breaks and doubled
 * quotes. Written rows must read back unchanged, and a quote that never closes must give an error
 * naming the file and line.
 */
#include "platform/Csv.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

TEST(Csv, ReadsQuotedFieldsWithCommasLineBreaksAndQuotes) {
    // The blank line gives no row. A trailing comma gives an empty last cell, also on the final
    // line, which has no line break.
    const auto rows = parse_csv("\xEF\xBB\xBFThings,Definition\r\n"
                                "cell,\"a unit, small\"\r\n"
                                "\n"
                                "wall,\"line one\nline \"\"two\"\"\"\n"
                                "x,\n"
                                "\u00e9t\u00e9,",
                                "terms.csv");
    const std::vector<CsvRow> expected{{"Things", "Definition"},
                                       {"cell", "a unit, small"},
                                       {"wall", "line one\nline \"two\""},
                                       {"x", ""},
                                       {"\u00e9t\u00e9", ""}};
    EXPECT_EQ(rows, expected);
}

TEST(Csv, WrittenRowsReadBackUnchanged) {
    const std::vector<CsvRow> rows{{"Child", "Relation", "Parent"},
                                   {"a, b", "say \"hi\"", "two\r\nlines"},
                                   {"", "plain", "\u03b4"}};
    const std::string text = format_csv(rows);
    // Written lines end in LF alone; the heading with its newline is 22 characters.
    EXPECT_EQ(text.substr(0, 22), "Child,Relation,Parent\n");
    EXPECT_EQ(parse_csv(text, "x.csv"), rows);
}

TEST(Csv, UnclosedQuoteNamesTheFileAndLine) {
    try {
        parse_csv("a,b\nc,\"open\nstill open", "broken.csv");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "broken.csv: line 2: a quoted field is never closed");
    }
}

} // namespace
} // namespace varnelo
