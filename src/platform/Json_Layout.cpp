/*
 * Writes JSON text by hand in one fixed layout. append_json_string quotes and escapes a single
 * string, and JsonWriter streams nested objects and arrays into one buffer. The writer keeps a
 * stack with one flag per open container, recording whether it has an element yet. That flag
 * decides whether a comma comes first and whether the closing bracket gets its own indented line.
 * Calls must nest, with every container closed in reverse order of opening.
 */
#include "platform/Json_Layout.hpp"

#include <cstdint>
#include <stdexcept>
#include <utf8proc.h>

namespace varnelo {

namespace {

void append_escape(std::string& out, std::uint32_t unit) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += digits[(unit >> shift) & 0xF];
    }
}

// Printable ASCII other than quote and backslash is copied as is; DEL is copied this way only in
// the utf8 form.
bool is_plain(unsigned char c, JsonForm form) {
    return c >= 0x20 && c != '"' && c != '\\' &&
           (c < 0x7F || (c == 0x7F && form == JsonForm::utf8));
}

const char* short_escape(char c) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return nullptr;
    }
}

} // namespace

void append_json_string(std::string& out, std::string_view text, JsonForm form) {
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Runs of plain ASCII, nearly all of a dictionary, are copied whole.
        auto end = pos;
        while (end < text.size() && is_plain(static_cast<unsigned char>(text[end]), form)) {
            ++end;
        }
        out.append(text, pos, end - pos);
        pos = end;
        if (pos == text.size()) {
            break;
        }
        if (const char* escape = short_escape(text[pos])) {
            out += escape;
            ++pos;
            continue;
        }
        // Any other byte starts a control character or a multi-byte character. utf8proc decodes
        // one whole code point and its length in bytes, and rejects malformed sequences.
        utf8proc_int32_t code_point = 0;
        const auto length =
            utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + pos),
                             static_cast<utf8proc_ssize_t>(text.size() - pos), &code_point);
        if (length < 0) {
            throw std::runtime_error("not UTF-8 text (invalid byte at offset " +
                                     std::to_string(pos) + ")");
        }
        const auto unit = static_cast<std::uint32_t>(code_point);
        if (form == JsonForm::utf8 && unit >= 0x80) {
            out.append(text, pos, static_cast<std::size_t>(length));
        } else if (unit <= 0xFFFF) {
            append_escape(out, unit);
        } else {
            append_escape(out, 0xD7C0 + (unit >> 10));
            append_escape(out, 0xDC00 + (unit & 0x3FF));
        }
        pos += static_cast<std::size_t>(length);
    }
    out += '"';
}

void JsonWriter::open(char bracket) {
    value_start();
    out_ += bracket;
    has_elements_.push_back(false);
}

// An empty container closes right after its opening bracket, as [] or {}. Otherwise the bracket
// goes on a new line indented to the parent's depth, for example 4 spaces for a container nested
// in the top-level one with indent 4.
void JsonWriter::close(char bracket) {
    const bool had_elements = has_elements_.back();
    has_elements_.pop_back();
    if (had_elements) {
        out_ += '\n';
        out_.append(has_elements_.size() * static_cast<std::size_t>(indent_), ' ');
    }
    out_ += bracket;
}

// Sets after_key_ so that the value written next stays on the key's line.
void JsonWriter::key(std::string_view name) {
    element_start();
    append_json_string(out_, name, form_);
    out_ += ": ";
    after_key_ = true;
}

void JsonWriter::string(std::string_view text) {
    value_start();
    append_json_string(out_, text, form_);
}

void JsonWriter::string_array(const std::vector<std::string>& texts) {
    open_array();
    for (const auto& text : texts) {
        string(text);
    }
    close_array();
}

// A value after a key stays on the key's line; any other starts a line of its own.
void JsonWriter::value_start() {
    if (after_key_) {
        after_key_ = false;
    } else if (!has_elements_.empty()) {
        element_start();
    }
}

// Needs an open container. Every element after the first is preceded by a comma, and every element
// starts a line indented by depth times indent.
void JsonWriter::element_start() {
    if (has_elements_.back()) {
        out_ += ',';
    }
    has_elements_.back() = true;
    out_ += '\n';
    out_.append(has_elements_.size() * static_cast<std::size_t>(indent_), ' ');
}

// get_ref throws the library's type error unless the value is already an object. A key already
// present would be added a second time, since nothing searches for it.
void append_new_member(ordered_json& object, std::string key, ordered_json value) {
    auto& members = object.get_ref<ordered_json::object_t&>();
    // The ordered object is a vector of pairs underneath; appending to it skips the key search.
    using Members = ordered_json::object_t::Container;
    static_cast<Members&>(members).emplace_back(std::move(key), std::move(value));
}

} // namespace varnelo
