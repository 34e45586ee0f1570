#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

using CsvRow = std::vector<std::string>;

// RFC 4180 records of UTF-8 text: fields separated by commas, records by LF or CRLF, a field in
// double quotes may hold commas, line breaks and doubled quotes. A leading UTF-8 byte-order mark
// is skipped. An unterminated quoted field is an error naming `source` and the record's line.
std::vector<CsvRow> parse_csv(std::string_view text, std::string_view source);

// The written form: comma separators, a field quoted only when it holds a comma, a double quote
// or a line break (its quotes doubled), every record ended by "\n".
std::string format_csv(const std::vector<CsvRow>& rows);

} // namespace varnelo
