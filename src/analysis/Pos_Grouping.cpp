#include "analysis/Pos_Grouping.hpp"

#include "analysis/Text_Pieces.hpp"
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
    // Words per tag, tags in order of first appearance: the groups are filled tag by tag.
    ordered_map<std::string, std::vector<std::string>> words_by_tag;
    TaggedText result{empty_pos_groups(), {}};
    for (const auto& [token, tag] : tagged) {
        auto word = text_pieces::remove_ascii_punctuation(to_lower(token), true);
        if (word.empty()) {
            continue;
        }
        ++result.counts[word];
        words_by_tag[tag].push_back(std::move(word));
    }
    std::unordered_map<std::string_view, std::unordered_set<std::string>> seen;
    for (const auto& [tag, words] : words_by_tag) {
        const auto group = pos_group_of_tag(tag);
        if (group.empty()) {
            continue;
        }
        auto& members = result.groups[std::string(group)];
        for (const auto& word : words) {
            if (seen[group].insert(word).second) {
                members.push_back(word);
            }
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
        out[name] = words;
    }
    return out;
}

ordered_json to_json(const OccurrenceCounts& counts) {
    ordered_json out = ordered_json::object();
    for (const auto& [word, count] : counts) {
        out[word] = count;
    }
    return out;
}

} // namespace varnelo
