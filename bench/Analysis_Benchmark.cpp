// Exact matching and the whole analysis over synthetic dictionaries and texts, at growing
// numbers of labels and words of text, and candidate instances from long runs of names.

#include "analysis/All_functions.hpp"
#include "analysis/Candidate_Extraction.hpp"
#include "platform/Text.hpp"

#include <benchmark/benchmark.h>
#include <cctype>
#include <random>
#include <sstream>

namespace varnelo {
namespace {

// Pronounceable made-up words, so that labels and text share a vocabulary without depending
// on any word list.
std::vector<std::string> vocabulary(std::size_t size) {
    // Sixteen syllables of two or three letters, two to four per word, give words of 4 to 12
    // letters; words are drawn independently, so the same word can appear more than once in the
    // list.
    static const char* const syllables[] = {"ba", "ce", "di", "lo", "mu",  "ra",  "si",  "to",
                                            "ve", "ky", "na", "pe", "gro", "cel", "lin", "tar"};
    // The fixed seed yields the same words on every run with one standard library, and since words
    // are made in order, vocabulary(n) is the first n words of any longer vocabulary.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(syllables) - 1);
    std::uniform_int_distribution<int> length(2, 4);
    std::vector<std::string> words;
    for (std::size_t i = 0; i < size; ++i) {
        std::string word;
        for (int n = length(random); n > 0; --n) {
            word += syllables[pick(random)];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The base map holds each synthetic URI with its record, base1 lists those same URIs under one
// dictionary name, and text is the prose matched against them.
struct Workload {
    ThingMap base;
    ResourceUris base1;
    std::string text;
};

// Builds `things` records with two or three labels of one to three vocabulary words each, and a
// text of `text_words` words, two in three from the vocabulary.
Workload workload(std::size_t things, std::size_t text_words) {
    const auto words = vocabulary(4000);
    // A seed separate from the vocabulary's, so labels and text depend only on the two arguments
    // and match between runs.
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
    std::uniform_int_distribution<int> label_words(1, 3);
    std::uniform_int_distribution<int> labels(2, 3);

    Workload w;
    // One list per workload, keyed for example "synthetic (1000)" when things is 1000.
    auto& uris = w.base1["synthetic (" + std::to_string(things) + ")"];
    for (std::size_t i = 0; i < things; ++i) {
        ThingRecord record;
        for (int l = labels(random); l > 0; --l) {
            std::string label;
            for (int n = label_words(random); n > 0; --n) {
                // The space goes only between words, so three drawn words give "x y z" with no
                // leading space.
                label += (label.empty() ? "" : " ") + words[word(random)];
            }
            record.words.push_back(std::move(label));
        }
        record.category = "Classes";
        record.source_name = "synthetic.owl";
        // The index makes every URI distinct, so emplace never meets an existing key and all
        // `things` records are kept.
        const auto uri = "http://example.org/synthetic#T" + std::to_string(i);
        uris.push_back(uri);
        w.base.emplace(uri, std::move(record));
    }
    static const char* const glue[] = {"the", "of", "and", "in", "a", "is", "which", "with"};
    for (std::size_t i = 0; i < text_words; ++i) {
        // Positions with i % 3 == 1 take a glue word chosen by i % 8: i = 1 gives "of", i = 4
        // gives "a", i = 10 gives "and".
        w.text += i % 3 == 1 ? std::string(glue[i % std::size(glue)]) : words[word(random)];
        // Every twelfth word closes a sentence: words 0 to 11 form the first line, ending ".\n".
        w.text += i % 12 == 11 ? ".\n" : " ";
    }
    return w;
}

void BM_exact_matches(benchmark::State& state) {
    // The workload is built before the loop, so only the matching is timed.
    const auto w = workload(static_cast<std::size_t>(state.range(0)),
                            static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        // DoNotOptimize keeps the result alive so the call cannot be dropped as unused.
        benchmark::DoNotOptimize(exact_matches(w.text, w.base));
    }
    state.counters["things"] = static_cast<double>(state.range(0));
    state.counters["words"] = static_cast<double>(state.range(1));
}

void BM_all_functions(benchmark::State& state) {
    const auto w = workload(static_cast<std::size_t>(state.range(0)),
                            static_cast<std::size_t>(state.range(1)));
    // One stream is reused and emptied after each iteration, so its contents do not pile up across
    // iterations.
    std::ostringstream diagnostics;
    for (auto _ : state) {
        benchmark::DoNotOptimize(all_functions(w.text, w.base, w.base1, diagnostics));
        diagnostics.str({});
    }
    state.counters["things"] = static_cast<double>(state.range(0));
    state.counters["words"] = static_cast<double>(state.range(1));
}

// Three label counts times two text lengths give six runs per benchmark, things first and words
// second.
void sizes(benchmark::internal::Benchmark* b) {
    for (const auto things : {1000, 10000, 100000}) {
        for (const auto words : {1000, 10000}) {
            b->Args({things, words});
        }
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_exact_matches)->Apply(sizes);
BENCHMARK(BM_all_functions)->Apply(sizes);

// Candidate instances, and their occurrences, from `names` distinct capitalised proper nouns in
// one run (second argument 0) or each on its own between "and" (1): the time and memory must
// grow with the names, not with their square.
void BM_instance_phrases(benchmark::State& state) {
    const auto names = static_cast<std::size_t>(state.range(0));
    const auto words = vocabulary(names);
    auto groups = empty_pos_groups();
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < names; ++i) {
        // The index suffix makes every name distinct even where the vocabulary repeats a word.
        groups["PROPN"].push_back(words[i] + std::to_string(i));
        pieces.push_back(groups["PROPN"].back());
        if (state.range(1) == 1) {
            pieces.emplace_back("and");
        }
        pieces.back()[0] = static_cast<char>(std::toupper(pieces.back()[0]));
    }
    // The closing newline ends the single line that holds all the names.
    const auto text = join(pieces, " ") + "\n";
    for (auto _ : state) {
        // capitalised_words runs inside the loop, so its cost counts in each iteration along with
        // create_phrase.
        const auto candidates = create_phrase("", groups, text, {}, capitalised_words(text));
        benchmark::DoNotOptimize(candidate_occurrences(candidates.instances, pieces));
    }
    state.counters["names"] = static_cast<double>(names);
}
// The names grow sixteenfold from 5000 to 80000, so linear growth shows as about 16 times the time
// and square growth as about 256 times.
BENCHMARK(BM_instance_phrases)
    ->ArgsProduct({{5000, 20000, 80000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace varnelo

// Supplies the main that runs every benchmark registered above.
BENCHMARK_MAIN();
