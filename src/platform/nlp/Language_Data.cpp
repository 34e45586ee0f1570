/*
 * Locates the language data and reports which pieces are absent: the tagger model beside the
 * running executable, found through the /proc/self/exe link, and WordNet in the struct's default
 * directory. Each absent piece yields one message.
 */
#include "platform/nlp/Language_Data.hpp"

namespace varnelo {

LanguageData default_language_data() {
    LanguageData data;
    std::error_code error;
    // If the link cannot be read, the model is sought in the current directory instead.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    data.tagger_model =
        (error ? std::filesystem::current_path() : program.parent_path()) / tagger_model_file_name;
    return data;
}

std::vector<std::string> missing_language_data(const LanguageData& data) {
    std::vector<std::string> missing;
    if (!std::filesystem::is_regular_file(data.tagger_model)) {
        missing.push_back("Part-of-speech tagger model missing (" + data.tagger_model.string() +
                          "): build the project (cmake --build), which trains it and puts it "
                          "beside the programs, and keep it beside the program you run");
    }
    for (const char* file :
         {"index.noun", "data.noun", "index.verb", "data.verb", "index.adj", "data.adj",
          "index.adv", "data.adv", "noun.exc", "verb.exc", "adj.exc", "adv.exc"}) {
        if (!std::filesystem::is_regular_file(data.wordnet_dir / file)) {
            missing.push_back("WordNet database missing (" + (data.wordnet_dir / file).string() +
                              "): install the Debian package wordnet-base");
            // The first absent WordNet file stops the check, so WordNet yields at most one
            // message.
            break;
        }
    }
    return missing;
}

} // namespace varnelo
