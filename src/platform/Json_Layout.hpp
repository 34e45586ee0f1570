#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

using ordered_json = nlohmann::ordered_json;

// Resource dictionaries are written in one layout: 4-space indent, one member or element per
// line, ": " between key and value, empty lists as [], and pure ASCII. Identical input gives
// identical bytes, which lets users diff re-converted dictionaries.

// How strings are written: `ascii` escapes every character beyond ASCII, and DEL, as a
// lower-case \u escape (a surrogate pair beyond the Basic Multilingual Plane); `utf8` keeps them.
// Both write \b \f \n \r \t \" \\ as such and the other control characters as \u escapes.
enum class JsonForm { ascii, utf8 };

// Appends `text` as a quoted JSON string. Fails when `text` is not UTF-8.
void append_json_string(std::string& out, std::string_view text, JsonForm form);

// Writes the text the JSON library's dump(indent, ' ', form == ascii) gives, without building a
// document tree first: a tree of a large dictionary takes as much memory again, and time.
class JsonWriter {
public:
    JsonWriter(int indent, JsonForm form) : indent_(indent), form_(form) {}

    void open_object() { open('{'); }
    void close_object() { close('}'); }
    void open_array() { open('['); }
    void close_array() { close(']'); }
    void key(std::string_view name);
    void string(std::string_view text);
    void string_array(const std::vector<std::string>& texts);

    std::string take() { return std::move(out_); }

private:
    void open(char bracket);
    void close(char bracket);
    void value_start();
    void element_start();

    std::string out_;
    std::vector<bool> has_elements_; // one per open object or array
    int indent_;
    JsonForm form_;
    bool after_key_ = false;
};

// Adds a member whose key the caller knows to be new. `object[key] = value` first searches the
// members one by one, which makes building an object of n members cost n^2.
void append_new_member(ordered_json& object, std::string key, ordered_json value);

} // namespace varnelo
