#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varnelo {

// The tagger model's file name; the build writes it beside the programs.
inline constexpr const char* tagger_model_file_name = "varnelo-tagger.model";

// Where the language data the analyses need is installed.
struct LanguageData {
    std::filesystem::path wordnet_dir = "/usr/share/wordnet";
    std::filesystem::path tagger_model;
};

// The WordNet database of Debian's wordnet-base and the tagger model beside the running
// program: the build and the installation both put it there.
LanguageData default_language_data();

// One line per missing piece, each saying what is missing and how to get it.
std::vector<std::string> missing_language_data(const LanguageData& data);

} // namespace varnelo
