#include "platform/nlp/Language_Data.hpp"

namespace varnelo {

LanguageData default_language_data() {
    return {};
}

std::vector<std::string> missing_language_data(const LanguageData& data) {
    std::vector<std::string> missing;
    for (const char* file : {"index.noun", "data.noun", "index.verb", "data.verb", "index.adj",
                             "data.adj", "index.adv", "data.adv", "noun.exc", "verb.exc"}) {
        if (!std::filesystem::is_regular_file(data.wordnet_dir / file)) {
            missing.push_back("WordNet database missing (" + (data.wordnet_dir / file).string() +
                              "): install the Debian package wordnet-base");
            break;
        }
    }
    return missing;
}

} // namespace varnelo
