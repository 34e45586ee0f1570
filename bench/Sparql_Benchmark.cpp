// Load eco-basic.owl (about 100k triples) and run the queries ontology engineers write most;
// load a 120 MB ontology of a million triples made from it.
#include "Eco30_File.hpp"
#include "query/Rdf_IO.hpp"
#include "query/Sparql_Engine.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

using namespace varnelo;

const std::filesystem::path eco = VARNELO_SHARED "/ontologies/eco-basic.owl";

const sparql::Dataset& eco_dataset() {
    static const sparql::Dataset data(rdf::parse_rdf_file(eco, rdf::Syntax::RdfXml));
    return data;
}

void run(benchmark::State& state, const std::string& query) {
    if (!std::filesystem::exists(eco)) {
        state.SkipWithError("eco-basic.owl is not in the shared folder");
        return;
    }
    const auto& data = eco_dataset();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto r = sparql::execute_query(data, query);
        rows = r.rows.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_LoadEco(benchmark::State& state) {
    if (!std::filesystem::exists(eco)) {
        state.SkipWithError("eco-basic.owl is not in the shared folder");
        return;
    }
    std::size_t triples = 0;
    for (auto _ : state) {
        const auto data = sparql::Dataset::read(eco, rdf::Syntax::RdfXml);
        triples = data.size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["triples"] = static_cast<double>(triples);
}
BENCHMARK(BM_LoadEco)->Unit(benchmark::kMillisecond);

// 120 MB, 953,470 triples, made once in the build tree.
std::filesystem::path eco30() {
    return bench::eco30_file(eco, VARNELO_BENCH_DATA "/Knowledge_Bases/eco30.owl");
}

// The resident size in kilobytes the process has now ("VmRSS") or at its highest ("VmHWM").
double status_kb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stod(line.substr(field.size() + 1));
        }
    }
    return 0;
}

// What `varnelo-cli sparql --kb` does before its query: the file read straight into the store.
// The counters give the triples, the resident memory the loaded store holds, and the highest
// resident memory while loading (the process's high-water mark is reset before each load).
void BM_LoadEco30(benchmark::State& state) {
    if (!std::filesystem::exists(eco)) {
        state.SkipWithError("eco-basic.owl is not in the shared folder");
        return;
    }
    const auto file = eco30();
    std::size_t triples = 0;
    double held_kb = 0;
    double peak_kb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before_kb = status_kb("VmRSS");
        state.ResumeTiming();
        const auto data = sparql::Dataset::read(file, rdf::Syntax::RdfXml);
        state.PauseTiming();
        triples = data.size();
        held_kb = status_kb("VmRSS") - before_kb;
        peak_kb = status_kb("VmHWM") - before_kb;
        state.ResumeTiming();
    }
    state.counters["triples"] = static_cast<double>(triples);
    state.counters["held_MB"] = held_kb / 1024;
    state.counters["peak_MB"] = peak_kb / 1024;
}
BENCHMARK(BM_LoadEco30)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SubClassClosure(benchmark::State& state) {
    run(state, "SELECT ?c ?sup WHERE { ?c a owl:Class . ?c rdfs:subClassOf* ?sup }");
}
BENCHMARK(BM_SubClassClosure)->Unit(benchmark::kMillisecond);

void BM_LabelRegex(benchmark::State& state) {
    run(state,
        "SELECT ?c ?label WHERE { ?c rdfs:label ?label FILTER regex(?label, \"assay\", \"i\") }");
}
BENCHMARK(BM_LabelRegex)->Unit(benchmark::kMillisecond);

void BM_CountByType(benchmark::State& state) {
    run(state,
        "SELECT ?type (COUNT(?s) AS ?n) WHERE { ?s a ?type } GROUP BY ?type ORDER BY DESC(?n)");
}
BENCHMARK(BM_CountByType)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
