// The annotation's own costs beyond the analysis: rebuilding the text with a link per match
// (every word tries every key) and finding ancestry lines by label in a large selection.

#include "annotation/Annotation.hpp"

#include <benchmark/benchmark.h>
#include <sstream>
#include <string>

namespace varnelo {
namespace {

std::string word(std::size_t i) {
    static const char* const syllables[] = {"ba", "ce", "di", "lo", "mu", "ra", "si", "to"};
    std::string w;
    for (std::size_t n = i + 1; n > 0; n /= 8) {
        w += syllables[n % 8];
    }
    return w;
}

// A text of `words` words over a vocabulary of 500, sentences of twelve words; every fifth
// vocabulary word is a key.
void BM_link_matches(benchmark::State& state) {
    const auto words = static_cast<std::size_t>(state.range(0));
    const auto key_count = static_cast<std::size_t>(state.range(1));
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        text += word((i * 7919) % 500) + (i % 12 == 11 ? ". " : " ");
    }
    MatchMap keys;
    for (std::size_t k = 0; k < key_count; ++k) {
        keys.insert_or_assign(word(k * 5),
                              MatchRecord{{}, "http://example.org/t#" + word(k), {}, "", ""});
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(link_matches(text, keys));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words));
}
BENCHMARK(BM_link_matches)
    ->Args({1000, 50})
    ->Args({7000, 50})
    ->Args({7000, 100})
    ->Unit(benchmark::kMillisecond);

// Classes in chains of ten under one root, looked up by 50 labels.
void BM_predict_line(benchmark::State& state) {
    const auto things = static_cast<std::size_t>(state.range(0));
    ThingMap base;
    for (std::size_t i = 0; i < things; ++i) {
        ThingRecord r;
        r.words = {word(i), word(i) + " alt"};
        r.category = std::string(category_class);
        if (i % 10 != 0) {
            r.subclassof = {"http://example.org/t#" + std::to_string(i - 1)};
        }
        base.insert_or_assign("http://example.org/t#" + std::to_string(i), std::move(r));
    }
    std::vector<std::string> terms;
    for (std::size_t t = 0; t < 50; ++t) {
        terms.push_back(word(t * things / 50));
    }
    std::ostringstream diagnostics;
    for (auto _ : state) {
        benchmark::DoNotOptimize(predict_line(base, terms, diagnostics));
        diagnostics.str("");
    }
}
BENCHMARK(BM_predict_line)->Arg(1000)->Arg(60000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace varnelo

BENCHMARK_MAIN();
