// The definition sources' extraction on dictionary-sized pages, and the terms CSV merge on large
// files: the two places where a slow step would freeze the chooser or the exploration window.
#include "definitions/Definition_Extraction.hpp"
#include "definitions/Thing_Addition.hpp"
#include "platform/Files.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace varnelo;

// A page shaped like a large dictionary entry: `senses` numbered senses, each a few divs deep
// with definition spans, examples and paragraphs around them.
std::string dictionary_page(int senses) {
    // One div and section wrap all the senses and are closed in the return below.
    std::string html = "<!DOCTYPE html><html><body><div id=\"Definition\"><section>";
    for (int i = 1; i <= senses; ++i) {
        const auto n = std::to_string(i);
        // Each sense repeats its number n in every element, so the page grows linearly with
        // `senses` and no two senses share text.
        html += "<div class=\"vg\"><div class=\"sb-" + n + "\"><div class=\"ds-list\"><b>" + n +
                ".</b> <span class=\"dtText\">: sense " + n +
                " of a word that has very many senses (in one field)</span>"
                "<span class=\"ex-sent\">an example sentence for sense " +
                n + "</span></div><div class=\"def ddef_d db\">sense " + n +
                ": a longer explanation of the sense</div></div></div>"
                "<p>A paragraph that is any kind of text, sense " +
                n +
                ".</p>"
                "<ol><li>(n) a line " +
                n + ".</li></ol>";
    }
    return html + "</section></div></body></html>";
}

// All seven extractors run on the same page in each iteration, so the reported time is their sum.
void Extraction(benchmark::State& state) {
    const std::string page = dictionary_page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(extract::wikipedia(page));
        benchmark::DoNotOptimize(extract::merriam_webster(page));
        benchmark::DoNotOptimize(extract::mesh(page));
        benchmark::DoNotOptimize(extract::free_dictionary(page, false));
        benchmark::DoNotOptimize(extract::cambridge(page));
        benchmark::DoNotOptimize(extract::wiktionary(page));
        benchmark::DoNotOptimize(extract::wordnet(page));
    }
    // Bytes per iteration are the page size once, although seven extractors read it.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["page_bytes"] = static_cast<double>(page.size());
}
BENCHMARK(Extraction)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// Merging 100 stored terms into a terms CSV of `rows` rows.
void MergeIntoExistingCsv(benchmark::State& state) {
    const auto rows = static_cast<int>(state.range(0));
    std::vector<TermRow> existing;
    for (int i = 0; i < rows; ++i) {
        // Term names repeat: with 1000 rows, names run from term0 to term500, so term0 appears at
        // i = 0 and again at i = 501, with different definitions.
        existing.push_back({"term" + std::to_string(i % (rows / 2 + 1)),
                            "is a definition, number " + std::to_string(i) + "(Source: Wikipedia)",
                            i % 7 + 1, "a,b"});
    }
    // The CSV text is formatted once and written anew before each merge.
    const std::string content = format_terms_csv(existing);
    const auto file = std::filesystem::temp_directory_path() /
                      ("varnelo-bench-terms-" + std::to_string(::getpid()) + ".csv");
    OccurrenceCounts counts;
    // Names term0 to term99 are all in the CSV at both sizes (1000 rows already have 501 names),
    // so the merge always meets existing terms.
    for (int i = 0; i < 100; ++i) {
        counts["term" + std::to_string(i)] = 3;
    }
    for (auto _ : state) {
        // Restoring the file and building the table are untimed, so every merge starts from the
        // same file and only download_to_existing_csv is measured.
        state.PauseTiming();
        write_file_atomically(file, content);
        TermTable table;
        for (const auto& [term, count] : counts) {
            open_entry(table, term, counts);
            store_meaning(table, term, {"a definition(Wikipedia)"}, {"x"});
        }
        state.ResumeTiming();
        download_to_existing_csv(table, file);
    }
    state.counters["file_bytes"] = static_cast<double>(content.size());
    // The temporary file is removed once the iterations end.
    std::filesystem::remove(file);
}
BENCHMARK(MergeIntoExistingCsv)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void OrderTerms(benchmark::State& state) {
    std::vector<std::string> terms;
    OccurrenceCounts counts;
    for (int i = 0; i < state.range(0); ++i) {
        // First letters cycle a to z and counts cycle 0 to 12: i = 0 gives "aterm0" with count 0,
        // i = 27 gives "bterm27" with count 1.
        const std::string term =
            std::string(1, static_cast<char>('a' + i % 26)) + "term" + std::to_string(i);
        terms.push_back(term);
        counts[term] = static_cast<std::size_t>(i % 13);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(order_terms(terms, counts));
    }
}
BENCHMARK(OrderTerms)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
