#pragma once

#include <tsl/ordered_map.h>

namespace varnelo {

// Nearly every map the user sees keeps the order in which its keys first appeared: the things
// of a dictionary, the merged selection, the per-resource coverage. Sorted or hashed maps would
// silently reorder what is shown, so every such map uses this alias.
template <class Key, class Value> using ordered_map = tsl::ordered_map<Key, Value>;

} // namespace varnelo
