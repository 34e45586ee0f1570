#include "resources/Resource_Dictionary.hpp"

#include "platform/Files.hpp"

#include <charconv>
#include <stdexcept>

namespace varnelo {

namespace {

constexpr const char* prefix_key = "PREFIX";

std::runtime_error format_error(std::string_view origin, std::string_view what) {
    return std::runtime_error(std::string(origin) + ": " + std::string(what));
}

std::vector<std::string> string_list(const ordered_json& record, const char* key,
                                     std::string_view origin) {
    const auto it = record.find(key);
    if (it == record.end()) {
        return {};
    }
    if (!it->is_array()) {
        throw format_error(origin, std::string("member \"") + key + "\" is not a list");
    }
    std::vector<std::string> out;
    out.reserve(it->size());
    for (const auto& item : *it) {
        if (!item.is_string()) {
            throw format_error(origin, std::string("member \"") + key + "\" holds a non-string");
        }
        out.push_back(item.get<std::string>());
    }
    return out;
}

std::string string_member(const ordered_json& record, const char* key, std::string_view origin) {
    const auto it = record.find(key);
    if (it == record.end()) {
        return {};
    }
    if (!it->is_string()) {
        throw format_error(origin, std::string("member \"") + key + "\" is not a string");
    }
    return it->get<std::string>();
}

} // namespace

ordered_json to_json(const ThingRecord& r) {
    ordered_json j = ordered_json::object();
    j["words"] = r.words;
    j["types"] = r.types;
    j["subclassof"] = r.subclassof;
    j["subpropertyof"] = r.subpropertyof;
    j["inverseof"] = r.inverseof;
    j["comment"] = r.comment;
    j["domain"] = r.domain;
    j["range"] = r.range;
    j["category"] = r.category;
    j["source_name"] = r.source_name;
    return j;
}

ordered_json to_json(const ResourceDictionary& d) {
    ordered_json j = ordered_json::object();
    for (const auto& [uri, record] : d.things) {
        j[uri] = to_json(record);
    }
    ordered_json prefix = ordered_json::object();
    for (const auto& [key, name] : d.prefix) {
        prefix[key] = name;
    }
    j[prefix_key] = std::move(prefix);
    return j;
}

ThingRecord thing_record_from_json(const ordered_json& value, std::string_view origin) {
    if (!value.is_object()) {
        throw format_error(origin, "a thing record is not a JSON object");
    }
    ThingRecord r;
    r.words = string_list(value, "words", origin);
    r.types = string_list(value, "types", origin);
    r.subclassof = string_list(value, "subclassof", origin);
    r.subpropertyof = string_list(value, "subpropertyof", origin);
    r.inverseof = string_list(value, "inverseof", origin);
    r.comment = string_list(value, "comment", origin);
    r.domain = string_list(value, "domain", origin);
    r.range = string_list(value, "range", origin);
    r.category = string_member(value, "category", origin);
    r.source_name = string_member(value, "source_name", origin);
    return r;
}

ResourceDictionary parse_resource_dictionary(std::string_view json_text, std::string_view origin) {
    ordered_json root;
    try {
        root = ordered_json::parse(json_text);
    } catch (const ordered_json::parse_error& e) {
        throw format_error(origin, std::string("not JSON: ") + e.what());
    }
    if (!root.is_object()) {
        throw format_error(origin, "not a resource dictionary: the top level is not an object");
    }
    const auto prefix = root.find(prefix_key);
    if (prefix == root.end()) {
        throw format_error(origin, "not a resource dictionary: no \"PREFIX\" member");
    }
    if (!prefix->is_object()) {
        throw format_error(origin, "\"PREFIX\" is not an object");
    }
    ResourceDictionary d;
    for (const auto& [key, name] : prefix->items()) {
        if (!name.is_string()) {
            throw format_error(origin, "\"PREFIX\" maps \"" + key + "\" to a non-string");
        }
        d.prefix.insert_or_assign(key, name.get<std::string>());
    }
    d.things.reserve(root.size());
    for (const auto& [uri, record] : root.items()) {
        if (uri != prefix_key) {
            d.things.insert_or_assign(uri, thing_record_from_json(record, origin));
        }
    }
    return d;
}

ResourceDictionary read_resource_dictionary(const std::filesystem::path& path) {
    return parse_resource_dictionary(read_file(path), path.string());
}

void write_resource_dictionary(const std::filesystem::path& path, const ResourceDictionary& d) {
    write_file_atomically(path, dump_dictionary_json(to_json(d)));
}

std::string dictionary_file_name(std::string_view stem, std::size_t count) {
    return std::string(stem) + " (" + std::to_string(count) + ").json";
}

std::string resource_name(std::string_view file_name) {
    constexpr std::string_view ext = ".json";
    std::string out;
    out.reserve(file_name.size());
    std::size_t pos = 0;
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
    auto end = open;
    if (end > 0 && name[end - 1] == ' ') {
        --end;
    }
    return std::string(name.substr(0, end));
}

std::optional<std::uint64_t> thing_count(std::string_view name) {
    const auto open = name.rfind('(');
    const auto close = name.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1) {
        return std::nullopt;
    }
    const auto digits = name.substr(open + 1, close - open - 1);
    std::uint64_t value = 0;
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
    const auto it = base.find(uri);
    return it != base.end() && !it->second.words.empty() ? it->second.words.front()
                                                         : uri_local_name(uri);
}

} // namespace varnelo
