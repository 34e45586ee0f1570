#include "platform/Json_Layout.hpp"

namespace varnelo {

std::string dump_dictionary_json(const ordered_json& value) {
    return value.dump(4, ' ', true);
}

} // namespace varnelo
