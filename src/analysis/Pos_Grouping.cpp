#include "analysis/Pos_Grouping.hpp"

#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <unordered_map>
#include <unordered_set>

namespace varnelo {

PosGroups empty_pos_groups() {
    PosGroups groups;
    for (const auto name : pos_group_names) {
        groups.emplace(std::string(name), std::vector<std::string>{});
    }
    return groups;
}

std::string_view pos_group_of_tag(std::string_view tag) {
    struct Entry {
        std::string_view tag;
        std::string_view group;
    };
    static constexpr Entry table[] = {
        {"NN", "NOUN"},    {"NNS", "NOUN"},    {"NNP", "PROPN"},   {"NNPS", "PROPN"},
        {"VB", "VERB"},    {"VBD", "VERB"},    {"VBN", "VERB"},    {"VBP", "VERB"},
        {"VBZ", "VERB"},   {"JJ", "ADJ"},      {"JJR", "ADJ"},     {"JJS", "ADJ"},
        {"IN", "ADP"},     {"RB", "ADV"},      {"RBR", "ADV"},     {"RBS", "ADV"},
        {"WRB", "ADV"},    {"DT", "DET"},      {"PRP", "PRONOUN"}, {"PRP$", "PRONOUN"},
        {"WP", "PRONOUN"}, {"WP$", "PRONOUN"}, {"CC", "CON"},      {"VBG", "GERUND"},
        {"CD", "CD"},
    };
    for (const auto& entry : table) {
        if (entry.tag == tag) {
            return entry.group;
        }
    }
    return {};
}

TaggedText group_tagged_tokens(const std::vector<std::pair<std::string, std::string>>& tagged) {
    TaggedText result{empty_pos_groups(), {}};
    std::unordered_map<std::string_view, std::unordered_set<std::string>> seen;
    for (const auto& [token, tag] : tagged) {
        auto word = remove_ascii_punctuation(to_lower(token), true);
        if (word.empty()) {
            continue;
        }
        ++result.counts[word];
        // Sets in the grouping's terms; listed in the order the words first appear in the
        // text, so every listing and candidate built from them is the same from run to run.
        const auto group = pos_group_of_tag(tag);
        if (!group.empty() && seen[group].insert(word).second) {
            result.groups[std::string(group)].push_back(std::move(word));
        }
    }
    return result;
}

TaggedText Tagger(std::string_view input_string, std::string_view /*unmatched*/) {
    return group_tagged_tokens(nlp::pos_tag(nlp::word_tokenize(input_string)));
}

ordered_json to_json(const PosGroups& groups) {
    ordered_json out = ordered_json::object();
    for (const auto& [name, words] : groups) {
        append_new_member(out, name, words);
    }
    return out;
}

ordered_json to_json(const OccurrenceCounts& counts) {
    // A text of many distinct words has as many members: each is appended without a search.
    ordered_json out = ordered_json::object();
    for (const auto& [word, count] : counts) {
        append_new_member(out, word, count);
    }
    return out;
}

} // namespace varnelo
