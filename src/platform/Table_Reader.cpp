/*
 * Reads a CSV file or the first sheet of an Excel workbook into a Table of named columns and
 * padded records. Every format first builds a Grid, a list of rows of cells, which table_from_grid
 * turns into column names from its first row and records from the rest. CSV fields pass through
 * csv_cell. An .xlsx package is opened with libzip and its workbook, relationship, shared-string
 * and sheet parts are parsed with libxml2, while an .xls file is read cell by cell through FreeXL.
 * Both workbook paths drop rows without any value before the heading row is chosen, and errors are
 * runtime_errors that start with the file's path.
 */
#include "platform/Table_Reader.hpp"

#include "platform/Csv.hpp"
#include "platform/Files.hpp"
#include "platform/Text.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <freexl.h>
#include <fstream>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace varnelo {

namespace {

using Grid = std::vector<std::vector<TableCell>>;

// Every error thrown here goes through this, so each message reads like "data.xlsx: the workbook
// has no sheet".
std::runtime_error table_error(const std::filesystem::path& path, std::string_view what) {
    return std::runtime_error(path.string() + ": " + std::string(what));
}

TableCell text_cell(std::string text) {
    return TableCell{TableCell::Kind::text, std::move(text), 0};
}

// Integral values print without a decimal point, as a spreadsheet shows them; others in the
// shortest form that reads back to the same value.
std::string format_number(double value) {
    // The 1e15 bound keeps the cast to long long exact and in range, so 3.0 prints "3", while 2.5,
    // 1e20 and NaN go to to_chars.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    // to_chars without a format gives the shortest text that parses back to the same double, e.g.
    // 0.1 as "0.1".
    char buffer[32];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    return std::string(buffer, result.ptr);
}

TableCell number_cell(double value) {
    return TableCell{TableCell::Kind::number, format_number(value), value};
}

// A CSV field is a number only when all of it is one; "1e3" and "-0.5" are, " 12" and "nan" are
// not, so that words are never taken for numbers.
TableCell csv_cell(std::string field) {
    // An empty field is a missing cell, not an empty text.
    if (field.empty()) {
        return {};
    }
    const char first = field.front();
    // from_chars would accept words such as "inf" or "nan", so a field must first start with a
    // digit, minus or point.
    if ((first >= '0' && first <= '9') || first == '-' || first == '.') {
        double value = 0;
        const auto end = field.data() + field.size();
        const auto result = std::from_chars(field.data(), end, value);
        // The whole field must be consumed, so "12abc" stays text. The field's own spelling is
        // kept as the cell text: "1e3" shows as written, with number 1000.
        if (result.ec == std::errc() && result.ptr == end) {
            return TableCell{TableCell::Kind::number, std::move(field), value};
        }
    }
    return text_cell(std::move(field));
}

// The first row names the columns, and every record gets one cell per column.
Table table_from_grid(Grid grid) {
    Table table;
    if (grid.empty()) {
        return table;
    }
    // The width is that of the widest row anywhere, so a record longer than the heading adds
    // columns.
    std::size_t width = 0;
    for (const auto& row : grid) {
        width = std::max(width, row.size());
    }
    for (std::size_t i = 0; i < width; ++i) {
        // A heading cell that is absent or missing is named by position: heading ["a", missing]
        // with a three-cell record gives "a", "Unnamed: 1", "Unnamed: 2".
        const bool named = i < grid.front().size() && !grid.front()[i].missing();
        table.columns.push_back(named ? grid.front()[i].text : "Unnamed: " + std::to_string(i));
    }
    for (std::size_t r = 1; r < grid.size(); ++r) {
        // Shorter records are padded with missing cells up to the width; the heading row is not a
        // record.
        grid[r].resize(width);
        table.rows.push_back(std::move(grid[r]));
    }
    return table;
}

// A sheet's rows run from the first to the last one used, and formatting alone makes a row used;
// a row without any value is no record. (A CSV line of empty fields is one.)
Grid without_blank_rows(Grid grid) {
    // A row with no cells at all is removed too, since all_of holds on an empty range. This runs
    // before table_from_grid, so the first row holding a value becomes the heading.
    std::erase_if(grid, [](const std::vector<TableCell>& row) {
        return std::all_of(row.begin(), row.end(), [](const TableCell& c) { return c.missing(); });
    });
    return grid;
}

// --- .xlsx: a zip package of XML parts ---------------------------------------------------------

struct ZipCloser {
    // zip_discard frees the archive without writing anything back; it is opened read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using XmlPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// Far beyond any real sheet; the size a package declares is read before anything is inflated,
// so a few kilobytes of zip cannot ask for gigabytes.
constexpr zip_uint64_t max_workbook_part = 256 * 1024 * 1024;

// Returns nullopt only when the package has no part of that name, so each caller decides whether
// absence is an error; a part that exists but is too large or unreadable throws.
std::optional<std::string> read_part(zip_t* archive, const std::string& name,
                                     const std::filesystem::path& path) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0) {
        return std::nullopt;
    }
    // The declared size is checked before the buffer below is allocated from it; the cap also
    // keeps every part within the int length that parse_part hands to libxml2.
    if (stat.size > max_workbook_part) {
        throw table_error(path, "the workbook part " + name + " declares " +
                                    std::to_string(stat.size) + " bytes, more than the " +
                                    std::to_string(max_workbook_part) + " a part may hold");
    }
    // zip_fclose releases the entry on every way out, including the throws below.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive, name.c_str(), 0),
                                                           zip_fclose);
    if (!file) {
        throw table_error(path, "cannot open the workbook part " + name);
    }
    std::string content(static_cast<std::size_t>(stat.size), '\0');
    const auto n = zip_fread(file.get(), content.data(), content.size());
    // A short read is a failure, so a damaged entry never yields partial XML.
    if (n < 0 || static_cast<zip_uint64_t>(n) != stat.size) {
        throw table_error(path, "cannot read the workbook part " + name);
    }
    return content;
}

XmlPtr parse_part(const std::string& content, const std::string& name,
                  const std::filesystem::path& path) {
    // XML_PARSE_NONET stops the parser from fetching anything over the network; the two quiet
    // flags keep libxml2 from printing diagnostics, so failure shows only as the throw below.
    XmlPtr doc(xmlReadMemory(content.data(), static_cast<int>(content.size()), name.c_str(),
                             nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // A document without a root element is refused as well, so callers use the root without
    // checking it.
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        throw table_error(path, "the workbook part " + name + " is not well-formed XML");
    }
    return doc;
}

// libxml2 keeps the local name in node->name, so elements match whatever their namespace prefix;
// text and comment nodes never match.
bool is(const xmlNode* node, const char* local_name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), local_name) == 0;
}

std::vector<const xmlNode*> children(const xmlNode* parent, const char* local_name) {
    std::vector<const xmlNode*> found;
    for (const xmlNode* n = parent->children; n; n = n->next) {
        if (is(n, local_name)) {
            found.push_back(n);
        }
    }
    return found;
}

const xmlNode* child(const xmlNode* parent, const char* local_name) {
    for (const xmlNode* n = parent->children; n; n = n->next) {
        if (is(n, local_name)) {
            return n;
        }
    }
    return nullptr;
}

// Attributes are matched by local name, so "r:id" is found as "id" whatever the prefix.
std::string attribute(const xmlNode* node, const char* local_name) {
    // An absent attribute and an empty one both give an empty string.
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        if (std::strcmp(reinterpret_cast<const char*>(a->name), local_name) == 0) {
            // The attribute's text nodes are joined with entities substituted; xmlFree releases
            // the copy when value leaves scope.
            std::unique_ptr<xmlChar, void (*)(void*)> value(
                xmlNodeListGetString(node->doc, a->children, 1), xmlFree);
            return value ? reinterpret_cast<const char*>(value.get()) : "";
        }
    }
    return "";
}

std::string node_text(const xmlNode* node) {
    // xmlNodeGetContent joins the text of every descendant node.
    std::unique_ptr<xmlChar, void (*)(void*)> value(xmlNodeGetContent(node), xmlFree);
    return value ? reinterpret_cast<const char*>(value.get()) : "";
}

// The text of a string item: its own <t>, or the <t> of every rich-text run; phonetic hints
// (<rPh>) are not part of what the cell shows.
std::string string_item_text(const xmlNode* item) {
    std::string text;
    // Direct <t> children and the first <t> of each <r> run are joined in document order; other
    // children are skipped.
    for (const xmlNode* n = item->children; n; n = n->next) {
        if (is(n, "t")) {
            text += node_text(n);
        } else if (is(n, "r")) {
            if (const xmlNode* t = child(n, "t")) {
                text += node_text(t);
            }
        }
    }
    return text;
}

// Part names in the package are relative to the workbook's folder unless they start with "/".
std::string part_name(const std::string& target) {
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml"; "/xl/styles.xml" becomes
    // "xl/styles.xml", as zip names have no leading slash.
    return target.starts_with('/') ? target.substr(1) : "xl/" + target;
}

struct WorkbookParts {
    std::string first_sheet;
    // Kept when no relationship names a shared-strings part.
    std::string shared_strings = "xl/sharedStrings.xml";
};

WorkbookParts workbook_parts(zip_t* archive, const std::filesystem::path& path) {
    // Both parts are read before either is parsed; a missing one means the file is no workbook.
    const auto workbook = read_part(archive, "xl/workbook.xml", path);
    const auto rels = read_part(archive, "xl/_rels/workbook.xml.rels", path);
    if (!workbook || !rels) {
        throw table_error(path, "not an Excel workbook (no xl/workbook.xml)");
    }
    const auto workbook_doc = parse_part(*workbook, "xl/workbook.xml", path);
    const xmlNode* sheets = child(xmlDocGetRootElement(workbook_doc.get()), "sheets");
    const auto sheet_list = sheets ? children(sheets, "sheet") : std::vector<const xmlNode*>{};
    if (sheet_list.empty()) {
        throw table_error(path, "the workbook has no sheet");
    }
    // The first <sheet> in workbook order is read, linked to its part by the attribute written
    // "r:id". Matching is by exact local name, so "sheetId" is not taken.
    const std::string sheet_id = attribute(sheet_list.front(), "id");

    WorkbookParts parts;
    const auto rels_doc = parse_part(*rels, "xl/_rels/workbook.xml.rels", path);
    // A relationship whose Id matches is the sheet's and is not checked for the shared-strings
    // type.
    for (const xmlNode* rel : children(xmlDocGetRootElement(rels_doc.get()), "Relationship")) {
        if (attribute(rel, "Id") == sheet_id) {
            parts.first_sheet = part_name(attribute(rel, "Target"));
        } else if (attribute(rel, "Type").ends_with("/sharedStrings")) {
            parts.shared_strings = part_name(attribute(rel, "Target"));
        }
    }
    if (parts.first_sheet.empty()) {
        throw table_error(path, "the workbook names no part for its first sheet");
    }
    return parts;
}

std::vector<std::string> shared_strings(zip_t* archive, const std::string& name,
                                        const std::filesystem::path& path) {
    std::vector<std::string> strings;
    const auto content = read_part(archive, name, path);
    // Without a shared-string part the list is empty, and any cell of type "s" then fails in
    // xlsx_cell.
    if (!content) {
        return strings;
    }
    const auto doc = parse_part(*content, name, path);
    // A string's index is its position among the <si> items, so every item is kept, even one with
    // empty text.
    for (const xmlNode* item : children(xmlDocGetRootElement(doc.get()), "si")) {
        strings.push_back(string_item_text(item));
    }
    return strings;
}

// "AB12" -> column 27 (from 0); nullopt when the reference holds no letters.
std::optional<std::size_t> column_of(const std::string& reference) {
    // Leading capitals are read in base 26 with A = 1: "AB12" gives 1*26 + 2 = 28, minus one to
    // count from 0. Any other character ends the run.
    std::size_t column = 0;
    std::size_t letters = 0;
    for (const char c : reference) {
        if (c >= 'A' && c <= 'Z') {
            column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
            ++letters;
        } else {
            break;
        }
    }
    // No letters or more than three give nullopt, and the caller falls back on the cell's
    // position.
    if (letters == 0 || letters > 3) {
        return std::nullopt;
    }
    return column - 1;
}

TableCell xlsx_cell(const xmlNode* cell, const std::vector<std::string>& strings,
                    const std::filesystem::path& path) {
    // An absent or unknown t attribute reads the value as a number.
    const std::string type = attribute(cell, "t");
    if (type == "inlineStr") {
        const xmlNode* inline_string = child(cell, "is");
        return inline_string ? text_cell(string_item_text(inline_string)) : TableCell{};
    }
    const xmlNode* value_node = child(cell, "v");
    // A cell without <v>, such as one carrying only a style, is missing.
    if (!value_node) {
        return {};
    }
    const std::string value = node_text(value_node);
    if (type == "s") {
        std::size_t index = 0;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), index);
        // An index that does not parse or lies past the table, e.g. 5 with three strings, refuses
        // the workbook and names the cell.
        if (result.ec != std::errc() || index >= strings.size()) {
            throw table_error(path, "cell " + attribute(cell, "r") +
                                        " names a shared string that does not exist");
        }
        return text_cell(strings[index]);
    }
    if (type == "b") {
        // Any value other than "1" reads as FALSE.
        return text_cell(value == "1" ? "TRUE" : "FALSE");
    }
    if (type == "str" || type == "e" || type == "d") {
        return text_cell(value);
    }
    double number = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
    // An empty <v> fails here too and is reported with the cell's reference.
    if (result.ec != std::errc()) {
        throw table_error(path, "cell " + attribute(cell, "r") + " holds \"" + value +
                                    "\", which is not a number");
    }
    return number_cell(number);
}

Grid read_xlsx_grid(const std::filesystem::path& path) {
    int error = 0;
    ZipPtr archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t zip_error;
        zip_error_init_with_code(&zip_error, error);
        // The code zip_open left in error becomes libzip's message text.
        const std::string message = zip_error_strerror(&zip_error);
        zip_error_fini(&zip_error);
        throw table_error(path, "cannot open the workbook: " + message);
    }
    // Parts are read in order of need: the workbook names the sheet and string parts, and the
    // strings must be loaded before any "s" cell is read.
    const auto parts = workbook_parts(archive.get(), path);
    const auto strings = shared_strings(archive.get(), parts.shared_strings, path);
    const auto sheet = read_part(archive.get(), parts.first_sheet, path);
    if (!sheet) {
        throw table_error(path, "the workbook has no part " + parts.first_sheet);
    }
    const auto doc = parse_part(*sheet, parts.first_sheet, path);
    const xmlNode* data = child(xmlDocGetRootElement(doc.get()), "sheetData");
    Grid grid;
    if (!data) {
        return grid;
    }
    for (const xmlNode* row : children(data, "row")) {
        // Rows and cells may leave out their references; they then follow the previous one.
        const std::string row_reference = attribute(row, "r");
        // Without r the row goes right after the grid's last row.
        std::size_t row_index = grid.size();
        if (!row_reference.empty()) {
            const auto end = row_reference.data() + row_reference.size();
            const auto result = std::from_chars(row_reference.data(), end, row_index);
            // References count from 1 and must be wholly digits, so "0" and "7a" are refused.
            if (result.ec != std::errc() || result.ptr != end || row_index == 0) {
                throw table_error(path, "row reference \"" + row_reference + "\" is not a number");
            }
            --row_index;
        }
        // Rows may skip numbers: r="1" then r="5" leaves rows 2 to 4 empty, which
        // without_blank_rows later drops. The grid never shrinks, so a repeated reference adds to
        // the same row, and cells stays valid as grid is not resized in the cell loop.
        grid.resize(std::max(grid.size(), row_index + 1));
        auto& cells = grid[row_index];
        std::size_t next_column = 0;
        for (const xmlNode* cell : children(row, "c")) {
            const auto column = column_of(attribute(cell, "r")).value_or(next_column);
            // next_column advances past missing cells too, so an unreferenced cell after them
            // keeps its place.
            next_column = column + 1;
            // A formatted but empty cell must not widen the table.
            auto value = xlsx_cell(cell, strings, path);
            if (!value.missing()) {
                cells.resize(std::max(cells.size(), column + 1));
                cells[column] = std::move(value);
            }
        }
    }
    return grid;
}

// --- .xls: the binary format, through FreeXL ---------------------------------------------------

struct FreeXlHandle {
    const void* handle = nullptr;
    // Runs on every exit from read_xls_grid, return or throw.
    ~FreeXlHandle() { freexl_close(handle); }
};

Grid read_xls_grid(const std::filesystem::path& path) {
    FreeXlHandle xls;
    if (freexl_open(path.c_str(), &xls.handle) != FREEXL_OK) {
        throw table_error(path, "cannot read the .xls workbook");
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Sheet 0 is made active before the dimensions are asked for, since those are the active
    // sheet's.
    if (freexl_select_active_worksheet(xls.handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(xls.handle, &rows, &columns) != FREEXL_OK) {
        throw table_error(path, "cannot read the first sheet of the .xls workbook");
    }
    Grid grid(rows, std::vector<TableCell>(columns));
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(xls.handle, r, c, &value) != FREEXL_OK) {
                // The message counts from 1 while FreeXL is called with indices from 0.
                throw table_error(path, "cannot read cell " + std::to_string(c + 1) + " of row " +
                                            std::to_string(r + 1));
            }
            switch (value.type) {
            case FREEXL_CELL_INT:
                grid[r][c] = number_cell(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                grid[r][c] = number_cell(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // Dates and times keep FreeXL's text. A null pointer gives an empty text cell,
                // which is not missing and so keeps its row from being blank.
                grid[r][c] = text_cell(value.value.text_value ? value.value.text_value : "");
                break;
            // Any other type, an empty cell among them, stays missing.
            default:
                break;
            }
        }
    }
    return grid;
}

} // namespace

// With duplicate names the first column is found.
std::optional<std::size_t> Table::column_index(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == name) {
            return i;
        }
    }
    return std::nullopt;
}

Table read_csv_table(const std::filesystem::path& path) {
    const auto text = read_file(path);
    // Checked before parsing, so a bad byte is reported with its offset rather than as a CSV
    // error.
    require_utf8(path.string(), text);
    Grid grid;
    // CSV grids skip without_blank_rows, so a line of empty fields stays a record.
    for (auto& record : parse_csv(text, path.string())) {
        auto& cells = grid.emplace_back();
        for (auto& field : record) {
            cells.push_back(csv_cell(std::move(field)));
        }
    }
    return table_from_grid(std::move(grid));
}

Table read_excel_table(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw table_error(path, std::string("cannot open: ") + std::strerror(errno));
    }
    // At most eight bytes are read; gcount trims head for shorter files, which then match neither
    // signature and are refused.
    std::string head(8, '\0');
    file.read(head.data(), 8);
    head.resize(static_cast<std::size_t>(file.gcount()));
    // The zip prefix selects the .xlsx reader, whatever the file's name.
    if (head.starts_with("PK\x03\x04")) {
        return table_from_grid(without_blank_rows(read_xlsx_grid(path)));
    }
    if (head == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        return table_from_grid(without_blank_rows(read_xls_grid(path)));
    }
    throw table_error(path, "not an Excel workbook (neither .xlsx nor .xls content)");
}

Table read_table(const std::filesystem::path& path) {
    const std::string name = path.string();
    // ".xls" is looked for first, so "book.xlsx" and "data.csv.xls" both go to the workbook
    // reader.
    if (name.find(".xls") != std::string::npos) {
        return read_excel_table(path);
    }
    if (name.find(".csv") != std::string::npos) {
        return read_csv_table(path);
    }
    // Any other path gives a Table with no columns and no rows rather than an error.
    return {};
}

} // namespace varnelo
