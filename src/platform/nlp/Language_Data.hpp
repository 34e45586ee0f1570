#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnelo {

// Where the language data the analyses need is installed.
struct LanguageData {
    std::filesystem::path wordnet_dir = "/usr/share/wordnet";
};

LanguageData default_language_data();

// One line per missing piece, each saying what is missing and which package provides it.
std::vector<std::string> missing_language_data(const LanguageData& data);

} // namespace varnelo
