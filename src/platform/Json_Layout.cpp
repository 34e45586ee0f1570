#include "platform/Json_Layout.hpp"

namespace varnelo {

std::string dump_dictionary_json(const ordered_json& value) {
    return value.dump(4, ' ', true);
}

void append_new_member(ordered_json& object, std::string key, ordered_json value) {
    auto& members = object.get_ref<ordered_json::object_t&>();
    // The ordered object is a vector of pairs underneath; appending to it skips the key search.
    using Members = ordered_json::object_t::Container;
    static_cast<Members&>(members).emplace_back(std::move(key), std::move(value));
}

} // namespace varnelo
