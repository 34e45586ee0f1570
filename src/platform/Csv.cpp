/*
 * Reads and writes CSV text. parse_csv walks the characters once, switching on a quoted flag and
 * collecting characters into a field, fields into a row and rows into the result; it tracks line
 * numbers only to name the record in the error for an unclosed quote. format_csv writes rows back,
 * quoting fields only when needed.
 */
#include "platform/Csv.hpp"

#include <stdexcept>

namespace varnelo {

std::vector<CsvRow> parse_csv(std::string_view text, std::string_view source) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    // Counts every physical line, including those inside quoted fields; record_line is where the
    // current record began.
    std::size_t line = 1;
    std::size_t record_line = 1;
    bool quoted = false;
    bool row_started = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside quotes gives one quote and skips the second.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                line += c == '\n' ? 1 : 0;
                field += c;
            }
            continue;
        }
        // A quote can open anywhere in a field: a"b,c"d reads as the single field ab,cd.
        if (c == '"') {
            quoted = true;
            row_started = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            row_started = true;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r') {
                ++i;
            }
            // A blank line adds no record, while a line holding only "" gives one record with one
            // empty field.
            if (row_started || !field.empty()) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            row.clear();
            field.clear();
            row_started = false;
            record_line = ++line;
        } else {
            field += c;
            row_started = true;
        }
    }
    if (quoted) {
        throw std::runtime_error(std::string(source) + ": line " + std::to_string(record_line) +
                                 ": a quoted field is never closed");
    }
    // Ends the last record when the text has no final line break.
    if (row_started || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string format_csv(const std::vector<CsvRow>& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            const std::string& f = row[i];
            // An empty field is written as nothing, so a row of one empty field becomes a blank
            // line.
            if (f.find_first_of(",\"\r\n") == std::string::npos) {
                out += f;
                continue;
            }
            out += '"';
            for (char c : f) {
                out += c;
                if (c == '"') {
                    out += '"';
                }
            }
            out += '"';
        }
        out += '\n';
    }
    return out;
}

} // namespace varnelo
