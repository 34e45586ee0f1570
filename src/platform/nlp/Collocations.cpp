#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace varnelo::nlp {

namespace {

// Dunning's G² = 2 Σ O ln(O / E) over the 2×2 table of (first word here or not) × (second word
// here or not); an empty cell adds nothing.
double likelihood_ratio(double pair, double first, double second, double total) {
    const double observed[4] = {pair, first - pair, second - pair, total - first - second + pair};
    const double row[2] = {first, total - first};
    const double column[2] = {second, total - second};
    double sum = 0;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            const double o = observed[r * 2 + c];
            const double expected = row[r] * column[c] / total;
            if (o > 0) {
                sum += o * std::log(o / expected);
            }
        }
    }
    return 2 * sum;
}

} // namespace

std::vector<ScoredBigram> rank_bigrams_by_likelihood_ratio(const std::vector<std::string>& words) {
    std::unordered_map<std::string, double> word_counts;
    for (const auto& word : words) {
        ++word_counts[word];
    }
    // Ordered by pair so that equal scores already stand in ascending pair order.
    std::map<std::pair<std::string, std::string>, double> pair_counts;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        ++pair_counts[{words[i], words[i + 1]}];
    }
    const auto total = double(words.size());
    std::vector<ScoredBigram> ranked;
    for (const auto& [pair, count] : pair_counts) {
        ranked.push_back(
            {pair.first, pair.second,
             likelihood_ratio(count, word_counts[pair.first], word_counts[pair.second], total)});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.score > b.score; });
    return ranked;
}

} // namespace varnelo::nlp
