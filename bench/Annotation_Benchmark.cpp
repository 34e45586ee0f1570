// The annotation's own costs beyond the analysis: rebuilding the text with a link per match
// and finding ancestry lines by label in a large selection. The link search of a real chapter
// against renamed copies of eco-basic also runs the straightforward search it replaced (every
// key after every word), and the ratios are printed after the runs.

#include "Eco_Copies.hpp"
#include "Link_Scan.hpp"
#include "annotation/Annotation.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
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

struct LinkInput {
    std::string text;
    MatchMap keys;
};

// The chapter as the annotation rebuilds it, with the keys exact matching finds in `copies`
// copies of eco-basic.
const LinkInput& chapter_links(std::size_t copies) {
    static std::map<std::size_t, LinkInput> made;
    auto& input = made[copies];
    if (input.text.empty()) {
        input.keys = exact_matches(bench::chapter(), bench::eco_copies(copies)).Exact_Match;
        input.text = respace(bench::chapter());
    }
    return input;
}

template <typename Search> void link_chapter(benchmark::State& state, Search search) {
    const auto copies = static_cast<std::size_t>(state.range(0));
    const auto& input = chapter_links(copies);
    for (auto _ : state) {
        benchmark::DoNotOptimize(search(input.text, input.keys));
    }
    state.counters["keys"] = static_cast<double>(input.keys.size());
    state.counters["things"] = static_cast<double>(bench::eco_copies(copies).size());
}

void BM_link_chapter_indexed(benchmark::State& state) {
    link_chapter(state, &link_matches);
}
void BM_link_chapter_scan(benchmark::State& state) {
    link_chapter(state, &link_scan::link_matches);
}
BENCHMARK(BM_link_chapter_indexed)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_link_chapter_scan)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond);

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

// Keeps each run's CPU time per iteration, for the ratios printed at the end.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> cpu_ms;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            cpu_ms[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
    }
};

void print_ratios(const std::map<std::string, double>& cpu_ms) {
    std::printf("\nCPU time of the link search of the chapter, milliseconds\n");
    for (const auto* copies : {"1", "30"}) {
        const auto indexed = cpu_ms.find(std::string("BM_link_chapter_indexed/") + copies);
        const auto scan = cpu_ms.find(std::string("BM_link_chapter_scan/") + copies);
        if (indexed != cpu_ms.end() && scan != cpu_ms.end()) {
            std::printf("eco-basic x%-2s: indexed %8.2f  scan %9.2f  scan/indexed %6.1f\n", copies,
                        indexed->second, scan->second, scan->second / indexed->second);
        }
    }
}

} // namespace
} // namespace varnelo

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    varnelo::Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    varnelo::print_ratios(collector.cpu_ms);
    return 0;
}
