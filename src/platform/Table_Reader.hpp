#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// One cell as a table file gives it: nothing (an empty cell), a number or a text.
struct TableCell {
    enum class Kind { missing, number, text };
    Kind kind = Kind::missing;
    // What the user sees in the cell: the text, or the number as the file wrote it
    // (an integral workbook number without a decimal point); empty when missing.
    std::string text;
    double number = 0;

    bool missing() const { return kind == Kind::missing; }
};

// A table file read as records under column names: the first row names the columns, every
// further row is one record (empty CSV lines and workbook rows without any value are none).
// Every record has one cell per column; a column without a name is called "Unnamed: N" (N its
// position from 0), also when a record is wider than the heading row.
struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<TableCell>> rows;

    std::optional<std::size_t> column_index(std::string_view name) const;
};

// The rule every table-reading menu entry follows: a path holding ".xls" anywhere is a workbook
// (first sheet), else a path holding ".csv" anywhere is a CSV file, else the table is empty.
// The whole path is tested, so a CSV file inside a folder named "old.xls.d" is read as a
// workbook and refused as one. Errors name the file and what was wrong.
Table read_table(const std::filesystem::path& path);

// A CSV file (RFC 4180, UTF-8). A cell that is wholly a decimal number is a number.
Table read_csv_table(const std::filesystem::path& path);

// The first sheet of an Excel workbook, .xlsx or the older .xls; the format is told by the
// file's content, not its name.
Table read_excel_table(const std::filesystem::path& path);

} // namespace varnelo
