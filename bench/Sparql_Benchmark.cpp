// Load eco-basic.owl (about 100k triples) and run the queries ontology engineers write most.
#include "query/Rdf_IO.hpp"
#include "query/Sparql_Engine.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>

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
        sparql::Dataset data(rdf::parse_rdf_file(eco, rdf::Syntax::RdfXml));
        triples = data.size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["triples"] = static_cast<double>(triples);
}
BENCHMARK(BM_LoadEco)->Unit(benchmark::kMillisecond);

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
