/*
 * Shared builders for the analysis tests: thing makes a ThingRecord whose source name is always
 * cells.owl and whose category defaults to the class category, and uri places a local name in one
 * example namespace.
 */
#pragma once

#include "resources/Resource_Dictionary.hpp"

#include <string>
#include <vector>

namespace varnelo::testing {

inline ThingRecord thing(std::vector<std::string> words, std::vector<std::string> types = {},
                         std::string category = std::string(category_class)) {
    ThingRecord record;
    record.words = std::move(words);
    record.types = std::move(types);
    record.category = std::move(category);
    record.source_name = "cells.owl";
    return record;
}

inline std::string uri(const std::string& local) {
    return "http://example.org/cells#" + local;
}

} // namespace varnelo::testing
