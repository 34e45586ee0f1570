/*
 * Reads and writes the JSON resource dictionary and derives names from its file names and URIs.
 * dictionary_text writes each thing under its URI in map order, plus the "PREFIX" object.
 * parse_resource_dictionary feeds the parser's events to DictionaryReader, which fills the ordered
 * maps directly, keeps only the record members the layout knows and fails on a wrong shape. The
 * file functions wrap these two around whole-file reads and atomic writes. The name helpers split
 * names of the form "stem (count).json", and display_label looks up a thing's label in a ThingMap.
 */
#include "resources/Resource_Dictionary.hpp"

#include "platform/Files.hpp"

#include <charconv>
#include <stdexcept>

namespace varnelo {

namespace {

constexpr const char* prefix_key = "PREFIX";

// Messages read "<origin>: <what>", so each error names the file or source the text came from.
std::runtime_error format_error(std::string_view origin, std::string_view what) {
    return std::runtime_error(std::string(origin) + ": " + std::string(what));
}

} // namespace

namespace {

void write_prefix(JsonWriter& out, const PrefixMap& map) {
    out.open_object();
    for (const auto& [key, name] : map) {
        out.key(key);
        out.string(name);
    }
    out.close_object();
}

} // namespace

// Every list member is written, even when empty, then category and source_name, always in this
// order. The reader accepts members in any order and passes over unknown ones.
void write_thing(JsonWriter& out, const ThingRecord& r) {
    out.open_object();
    const std::pair<std::string_view, const std::vector<std::string>*> lists[] = {
        {"words", &r.words},           {"types", &r.types},
        {"subclassof", &r.subclassof}, {"subpropertyof", &r.subpropertyof},
        {"inverseof", &r.inverseof},   {"comment", &r.comment},
        {"domain", &r.domain},         {"range", &r.range}};
    for (const auto& [name, items] : lists) {
        out.key(name);
        out.string_array(*items);
    }
    out.key("category");
    out.string(r.category);
    out.key("source_name");
    out.string(r.source_name);
    out.close_object();
}

// When no thing is keyed "PREFIX", the prefix object is written last, after every thing.
std::string dictionary_text(const ResourceDictionary& d) {
    JsonWriter out(4, JsonForm::ascii);
    out.open_object();
    bool prefix_written = false;
    for (const auto& [uri, record] : d.things) {
        out.key(uri);
        // A document tree puts the "PREFIX" member over a thing of that name, in its place, and
        // every dictionary written so far came from one.
        if (uri == prefix_key) {
            write_prefix(out, d.prefix);
            prefix_written = true;
        } else {
            write_thing(out, record);
        }
    }
    if (!prefix_written) {
        out.key(prefix_key);
        write_prefix(out, d.prefix);
    }
    out.close_object();
    return out.take();
}

namespace {

// Reads a dictionary straight into the ordered maps, event by event. A document tree of the
// ordered JSON type would find each of its tens of thousands of keys by a linear scan.
// Repeated keys behave as in a document tree: the first position stays, the last value wins.
class DictionaryReader {
public:
    using json = ordered_json;

    // origin_ is a view, so its text must outlive the reader, as it does inside
    // parse_resource_dictionary.
    explicit DictionaryReader(std::string_view origin) : origin_(origin) {}

    // Moves the dictionary out, so call it once, after parsing ends. Well-formed text with no
    // top-level "PREFIX" member fails here.
    ResourceDictionary take() {
        if (!saw_prefix_) {
            throw format_error(origin_, "not a resource dictionary: no \"PREFIX\" member");
        }
        return std::move(dictionary_);
    }

    // Every scalar other than a string goes to scalar(). It is ignored inside a skipped value or
    // an unknown member and fails wherever the layout wants a string, list or object.
    bool null() { return scalar("null"); }
    bool boolean(bool) { return scalar("a truth value"); }
    bool number_integer(json::number_integer_t) { return scalar("a number"); }
    bool number_unsigned(json::number_unsigned_t) { return scalar("a number"); }
    bool number_float(json::number_float_t, const json::string_t&) { return scalar("a number"); }
    bool binary(json::binary_t&) { return scalar("binary data"); }

    // At depth 2 a string is a PREFIX value or a text member. At depth 3 it is an element of the
    // list that start_array opened. A string given for an unknown record member is dropped.
    bool string(json::string_t& value) {
        if (skipped_ > 0) {
            return true;
        }
        if (depth_ < 2) {
            return scalar("a string");
        }
        if (depth_ > 2) {
            list_->push_back(std::move(value));
        } else if (in_prefix_) {
            dictionary_.prefix.insert_or_assign(member_, std::move(value));
        } else if (text_ != nullptr) {
            *text_ = std::move(value);
        } else if (list_ != nullptr) {
            throw member_error("is not a list");
        }
        return true;
    }

    // depth_ is 0 before the top object, 1 inside it, 2 inside a record or PREFIX, and 3 inside a
    // list member. An object that opens an unknown member's value, or lies anywhere inside one,
    // only raises skipped_.
    bool start_object(std::size_t) {
        if (skipped_ > 0 || opens_skipped_value()) {
            ++skipped_;
            return true;
        }
        // A repeated "PREFIX" is cleared again, so its last object wins, as a record's does.
        if (depth_ == 1) {
            if (in_prefix_) {
                saw_prefix_ = true;
                dictionary_.prefix.clear();
            } else {
                record_ = ThingRecord{};
            }
        } else if (depth_ >= 2) {
            // Objects are allowed only as the top level, a record or PREFIX. An object inside
            // PREFIX, a known member or a list fails.
            return scalar("an object");
        }
        ++depth_;
        return true;
    }

    bool key(json::string_t& name) {
        if (skipped_ > 0) {
            return true;
        }
        // The key at depth 1, a URI or "PREFIX", decides before its start_object whether a record
        // or the prefix map is being entered.
        if (depth_ == 1) {
            in_prefix_ = name == prefix_key;
            uri_ = std::move(name);
        } else {
            member_ = std::move(name);
            // Found once per member rather than at every event of its value.
            text_ = in_prefix_ ? nullptr : find_text_member();
            list_ = in_prefix_ ? nullptr : find_list_member();
        }
        return true;
    }

    bool end_object() {
        if (skipped_ > 0) {
            --skipped_;
            return true;
        }
        --depth_;
        // Closing a record brings depth back to 1 and stores it: insert_or_assign keeps the place
        // of a URI's first occurrence and takes its last record.
        if (depth_ == 1 && !in_prefix_) {
            dictionary_.things.insert_or_assign(std::move(uri_), std::move(record_));
        }
        return true;
    }

    bool start_array(std::size_t) {
        if (skipped_ > 0 || opens_skipped_value()) {
            ++skipped_;
            return true;
        }
        // Only a known list member at depth 2 opens a list. Its earlier contents are dropped, so a
        // repeated member keeps its last list. A list at the top level, as a record, inside PREFIX
        // or inside another list fails through scalar().
        if (depth_ == 2 && !in_prefix_) {
            if (text_ != nullptr) {
                throw member_error("is not a string");
            }
            list_->clear();
            ++depth_;
            return true;
        }
        return scalar("a list");
    }

    bool end_array() {
        if (skipped_ > 0) {
            --skipped_;
            return true;
        }
        --depth_;
        return true;
    }

    // Malformed text ends here with the parser's own message, prefixed by the origin.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        throw format_error(origin_, std::string("not JSON: ") + e.what());
    }

private:
    // A member of a record that no reader uses is passed over whole.
    bool opens_skipped_value() {
        // Depth 2 outside PREFIX with neither pointer set means that key() found no member of that
        // name.
        return depth_ == 2 && !in_prefix_ && text_ == nullptr && list_ == nullptr;
    }

    std::string* find_text_member() {
        if (member_ == "category") {
            return &record_.category;
        }
        if (member_ == "source_name") {
            return &record_.source_name;
        }
        return nullptr;
    }

    // A match returns the address of that field in record_. record_ is reassigned for each record
    // but never moves, so the pointer stays valid for the member being read.
    std::vector<std::string>* find_list_member() {
        static constexpr std::pair<const char*, std::vector<std::string> ThingRecord::*> lists[] = {
            {"words", &ThingRecord::words},
            {"types", &ThingRecord::types},
            {"subclassof", &ThingRecord::subclassof},
            {"subpropertyof", &ThingRecord::subpropertyof},
            {"inverseof", &ThingRecord::inverseof},
            {"comment", &ThingRecord::comment},
            {"domain", &ThingRecord::domain},
            {"range", &ThingRecord::range}};
        for (const auto& [name, list] : lists) {
            if (member_ == name) {
                return &(record_.*list);
            }
        }
        return nullptr;
    }

    std::runtime_error member_error(std::string_view what) const {
        return format_error(origin_, "member \"" + member_ + "\" " + std::string(what));
    }

    // Any value other than a string where the layout wants one, or a list or object too deep.
    bool scalar(std::string_view what) {
        if (skipped_ > 0) {
            return true;
        }
        switch (depth_) {
        case 0:
            throw format_error(origin_,
                               "not a resource dictionary: the top level is not an object");
        case 1:
            throw format_error(origin_, in_prefix_ ? "\"PREFIX\" is not an object"
                                                   : "a thing record is not a JSON object");
        case 2:
            if (in_prefix_) {
                throw format_error(origin_, "\"PREFIX\" maps \"" + member_ + "\" to " +
                                                std::string(what) + ", not a string");
            }
            if (text_ != nullptr) {
                throw member_error("is not a string");
            }
            if (list_ != nullptr) {
                throw member_error("is not a list");
            }
            // A scalar given for an unknown member is passed over.
            return true;
        // Depth 3 is inside a list member, whose elements must all be strings.
        default:
            throw member_error("holds " + std::string(what) + ", not a string");
        }
    }

    std::string_view origin_;
    ResourceDictionary dictionary_;
    ThingRecord record_;
    std::string uri_;
    std::string member_;
    std::string* text_ = nullptr;              // the record's text member being read
    std::vector<std::string>* list_ = nullptr; // the record's list member being read
    int depth_ = 0;
    // Count of objects and lists open inside a skipped member value. Every event is ignored while
    // it is above zero.
    int skipped_ = 0;
    // Set by each top-level key. It stays set after PREFIX closes, until the next key.
    bool in_prefix_ = false;
    bool saw_prefix_ = false;
};

} // namespace

ResourceDictionary parse_resource_dictionary(std::string_view json_text, std::string_view origin) {
    DictionaryReader reader(origin);
    // Both malformed text and a wrong layout throw from the reader's callbacks.
    ordered_json::sax_parse(json_text, &reader);
    return reader.take();
}

ResourceDictionary read_resource_dictionary(const std::filesystem::path& path) {
    return parse_resource_dictionary(read_file(path), path.string());
}

void write_resource_dictionary(const std::filesystem::path& path, const ResourceDictionary& d) {
    std::string text;
    // The whole text is built before the file is touched, so an encoding failure leaves the file
    // as it was and the error names the path.
    try {
        text = dictionary_text(d);
    } catch (const std::runtime_error& e) {
        throw format_error(path.string(), e.what());
    }
    write_file_atomically(path, text);
}

// "pizza" with 12 gives "pizza (12).json".
std::string dictionary_file_name(std::string_view stem, std::size_t count) {
    return std::string(stem) + " (" + std::to_string(count) + ").json";
}

std::string resource_name(std::string_view file_name) {
    constexpr std::string_view ext = ".json";
    std::string out;
    out.reserve(file_name.size());
    std::size_t pos = 0;
    // Every ".json" is removed wherever it stands: "a.json.json (3).json" gives "a (3)".
    while (pos < file_name.size()) {
        if (file_name.substr(pos, ext.size()) == ext) {
            pos += ext.size();
        } else {
            out.push_back(file_name[pos++]);
        }
    }
    return out;
}

std::string display_name(std::string_view name) {
    const auto open = name.rfind('(');
    if (open == std::string_view::npos) {
        return std::string(name);
    }
    // One blank before the "(" is dropped. "pizza (12)" and "pizza(12)" both give "pizza", and a
    // name without "(" comes back whole.
    auto end = open;
    if (end > 0 && name[end - 1] == ' ') {
        --end;
    }
    return std::string(name.substr(0, end));
}

std::optional<std::uint64_t> thing_count(std::string_view name) {
    const auto open = name.rfind('(');
    const auto close = name.rfind(')');
    // Both marks are searched from the end. A ")" before the "(", or nothing between them, gives
    // no count: "pizza ()" and "pizza )(" are both nullopt.
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1) {
        return std::nullopt;
    }
    const auto digits = name.substr(open + 1, close - open - 1);
    std::uint64_t value = 0;
    // from_chars must use every character between the marks, so "(12a)" and "( 12)" give nullopt,
    // as does a value past 2^64 - 1.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::string uri_local_name(const std::string& uri) {
    const auto cut = uri.find_last_of(uri.find('#') != std::string::npos ? "#" : "/");
    if (cut == std::string::npos || cut + 1 == uri.size()) {
        return uri;
    }
    return uri.substr(cut + 1);
}

std::string display_label(const std::string& uri, const ThingMap& base) {
    // A record with an empty words list also falls back to the local name.
    const auto it = base.find(uri);
    return it != base.end() && !it->second.words.empty() ? it->second.words.front()
                                                         : uri_local_name(uri);
}

} // namespace varnelo
