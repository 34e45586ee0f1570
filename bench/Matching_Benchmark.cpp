// Exact and partial matching, indexed, against the per-label scan they replaced, on real
// labels and a real text: renamed copies of eco-basic's things and a biology textbook chapter,
// both read from ../shared. The scan grows with labels times text, so at sizes where it would
// run for hours its time is extrapolated from eco-basic and the chapter. Prints the ratios after
// the runs.

#include "Eco_Copies.hpp"
#include "Label_Scan.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace varnelo {
namespace {

using bench::chapter;
using bench::eco_copies;

std::size_t label_count(const ThingMap& base) {
    // Counts labels, not things: a thing with three words adds three.
    std::size_t n = 0;
    for (const auto& [uri, thing] : base) {
        n += thing.words.size();
    }
    return n;
}

// The first `words` words of the chapter, read again from its start as often as needed.
std::string chapter_words(std::size_t words) {
    // The chapter is split once per call; the wrap below needs it to have at least one word.
    const auto all = split_whitespace(chapter());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < words; ++i) {
        // The index wraps at the chapter's length: with a 5000-word chapter, word 5000 is its word
        // 0 again.
        out.push_back(all[i % all.size()]);
    }
    // Words are joined by single spaces, so the chapter's line breaks are lost.
    return join(out, " ");
}

std::size_t word_count(std::string_view text) {
    return split_whitespace(text).size();
}

// These counters are read back by Collector and used to scale the scan times.
void count(benchmark::State& state, const ThingMap& base, const std::string& text) {
    state.counters["labels"] = static_cast<double>(label_count(base));
    state.counters["words"] = static_cast<double>(word_count(text));
}

// Arguments: copies of eco-basic, words of text (0: the whole chapter).
std::string text_of(benchmark::State& state) {
    // With a word count of 0 the chapter is returned as it is, with its own spacing.
    return state.range(1) == 0 ? chapter()
                               : chapter_words(static_cast<std::size_t>(state.range(1)));
}

void BM_exact_indexed(benchmark::State& state) {
    // eco_copies builds each size once and caches it, so building is never inside the timing loop.
    const auto& base = eco_copies(static_cast<std::size_t>(state.range(0)));
    const auto text = text_of(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(exact_matches(text, base));
    }
    count(state, base, text);
}

void BM_exact_scan(benchmark::State& state) {
    const auto& base = eco_copies(static_cast<std::size_t>(state.range(0)));
    const auto text = text_of(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(label_scan::exact_matches(text, base));
    }
    count(state, base, text);
}

void BM_partial_indexed(benchmark::State& state) {
    const auto& base = eco_copies(static_cast<std::size_t>(state.range(0)));
    // Exact matching runs once before the loop, and its unmatched words and matches feed the
    // partial search, so only similar_words is timed.
    const auto unmatched = exact_matches(text_of(state), base);
    for (auto _ : state) {
        benchmark::DoNotOptimize(similar_words(unmatched.unmatched, base, unmatched.All_matches));
    }
    // The words counter here counts the unmatched words, not those of the whole text.
    count(state, base, unmatched.unmatched);
}

void BM_partial_scan(benchmark::State& state) {
    const auto& base = eco_copies(static_cast<std::size_t>(state.range(0)));
    const auto unmatched = exact_matches(text_of(state), base);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            label_scan::similar_words(unmatched.unmatched, base, unmatched.All_matches));
    }
    count(state, base, unmatched.unmatched);
}

// 240 copies hold about a million labels.
BENCHMARK(BM_exact_indexed)
    ->Args({1, 0})
    ->Args({30, 0})
    ->Args({240, 100000})
    ->Unit(benchmark::kMillisecond);
// The scan runs only on a single copy, because its time grows with labels times words; larger
// sizes are extrapolated in print_ratios.
BENCHMARK(BM_exact_scan)->Args({1, 0})->Args({1, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_partial_indexed)->Args({1, 487})->Args({30, 487})->Unit(benchmark::kMillisecond);
// The partial scan runs on one copy only, for the same reason.
BENCHMARK(BM_partial_scan)->Args({1, 487})->Unit(benchmark::kMillisecond);

// Keeps each run's CPU time per iteration and counters, for the ratios printed at the end.
class Collector : public benchmark::ConsoleReporter {
public:
    // One run's CPU milliseconds per iteration together with its labels and words counters.
    struct Result {
        double cpu_ms;
        double labels;
        double words;
    };
    std::map<std::string, Result> results;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // A counter the run does not have reads as 0.
            const auto counter = [&](const char* name) {
                const auto it = run.counters.find(name);
                return it == run.counters.end() ? 0.0 : it->second.value;
            };
            // Keyed by the full run name, such as "BM_exact_scan/1/0", which is the name
            // print_ratios looks up.
            results[run.benchmark_name()] = {run.GetAdjustedCPUTime(), counter("labels"),
                                             counter("words")};
        }
    }
};

void print_ratios(const std::map<std::string, Collector::Result>& r) {
    // A run left out by a filter gives nullptr, and every line that needs it is skipped.
    const auto get = [&](const std::string& name) -> const Collector::Result* {
        const auto it = r.find(name);
        return it == r.end() ? nullptr : &it->second;
    };
    const auto* scan1 = get("BM_exact_scan/1/0");
    const auto* index1 = get("BM_exact_indexed/1/0");
    const auto* index30 = get("BM_exact_indexed/30/0");
    const auto* index240 = get("BM_exact_indexed/240/100000");
    std::printf("\nCPU time, milliseconds; the scan beyond eco-basic grows with labels x words\n");
    if (scan1 && index1) {
        std::printf("exact, chapter, eco-basic:   indexed %9.1f  scan %12.1f  scan/indexed %7.1f\n",
                    index1->cpu_ms, scan1->cpu_ms, scan1->cpu_ms / index1->cpu_ms);
    }
    if (scan1 && index1 && index30) {
        // Both runs use the whole chapter, so the one-copy scan is scaled by labels alone: thirty
        // times the labels gives thirty times the time.
        const auto scan30 = scan1->cpu_ms * index30->labels / scan1->labels;
        std::printf("exact, chapter, 30 copies:   indexed %9.1f  scan %12.1f  scan/indexed %7.1f"
                    "  indexed 30 copies/eco-basic %.2f\n",
                    index30->cpu_ms, scan30, scan30 / index30->cpu_ms,
                    index30->cpu_ms / index1->cpu_ms);
    }
    if (scan1 && index240) {
        // Scaled by both ratios: 240 times the labels and 100000 words against a 5000-word chapter
        // would multiply the one-copy scan time by 240 × 20 = 4800.
        const auto scan =
            scan1->cpu_ms * (index240->labels / scan1->labels) * (index240->words / scan1->words);
        std::printf(
            "exact, %.0f words, %.0f labels: indexed %9.1f  scan %12.1f  scan/indexed %7.1f\n",
            index240->words, index240->labels, index240->cpu_ms, scan, scan / index240->cpu_ms);
    }
    const auto* pscan1 = get("BM_partial_scan/1/487");
    const auto* pindex1 = get("BM_partial_indexed/1/487");
    const auto* pindex30 = get("BM_partial_indexed/30/487");
    if (pscan1 && pindex1) {
        std::printf(
            "partial, 487 words, eco-basic: indexed %7.1f  scan %12.1f  scan/indexed %7.1f\n",
            pindex1->cpu_ms, pscan1->cpu_ms, pscan1->cpu_ms / pindex1->cpu_ms);
    }
    if (pscan1 && pindex30) {
        // Both partial runs start from 487 words of text, so only the label ratio scales the scan.
        const auto scan30 = pscan1->cpu_ms * pindex30->labels / pscan1->labels;
        std::printf(
            "partial, 487 words, 30 copies: indexed %7.1f  scan %12.1f  scan/indexed %7.1f\n",
            pindex30->cpu_ms, scan30, scan30 / pindex30->cpu_ms);
    }
}

} // namespace
} // namespace varnelo

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    varnelo::Collector collector;
    // Runs through the Collector, which prints each run as the console reporter does while keeping
    // its results.
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    // The ratios come after Shutdown, below all the per-run output.
    print_ratios(collector.results);
    return 0;
}
