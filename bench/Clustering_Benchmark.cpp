// Clustering of saved definitions, from the records to the chosen labelling. Two kinds of real
// definitions: dictionary glosses (WordNet's noun glosses, short and varied, as the definition
// sources give them) and ontology definitions (../shared: eco-basic and the blood and immune cell
// ontology), whose shared vocabulary keeps many distinct rows and so many cluster counts to try.

#include "clustering/Clustering.hpp"
#include "platform/Files.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sstream>

namespace varnelo {
namespace {

const std::filesystem::path shared = VARNELO_SHARED;

std::vector<DefinitionRecord> wordnet_glosses(std::size_t count) {
    std::vector<DefinitionRecord> records;
    std::istringstream lines(read_file("/usr/share/wordnet/data.noun"));
    for (std::string line; std::getline(lines, line) && records.size() < count;) {
        const auto bar = line.find(" | ");
        if (line.starts_with("  ") || bar == std::string::npos) {
            continue;
        }
        std::istringstream fields(line);
        std::string offset, file, type, words, lemma;
        fields >> offset >> file >> type >> words >> lemma;
        records.push_back({lemma, line.substr(bar + 3)});
    }
    return records;
}

std::string unescaped(std::string text) {
    const std::pair<std::string_view, std::string_view> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        for (auto at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + plain.size())) {
            text.replace(at, entity.size(), plain);
        }
    }
    return text;
}

std::vector<DefinitionRecord> ontology_definitions(std::size_t count) {
    std::vector<DefinitionRecord> records;
    for (const auto* name : {"eco-basic.owl", "cl-blood_and_immune_upper_slim.owl"}) {
        const auto text = read_file(shared / "ontologies" / name);
        const std::string open = "<obo:IAO_0000115";
        const std::string close = "</obo:IAO_0000115>";
        for (auto at = text.find(open); at != std::string::npos && records.size() < count;
             at = text.find(open, at + 1)) {
            const auto start = text.find('>', at) + 1;
            const auto end = text.find(close, start);
            records.push_back({"term " + std::to_string(records.size()),
                               unescaped(text.substr(start, end - start))});
        }
    }
    return records;
}

void cluster(benchmark::State& state, const std::vector<DefinitionRecord>& records) {
    std::size_t k = 0;
    for (auto _ : state) {
        std::mt19937_64 random(1);
        const auto result = cluster_records(records, random);
        k = result.k;
        benchmark::DoNotOptimize(result);
    }
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["k"] = static_cast<double>(k);
}

void BM_ClusterWordNetGlosses(benchmark::State& state) {
    cluster(state, wordnet_glosses(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ClusterWordNetGlosses)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ClusterOntologyDefinitions(benchmark::State& state) {
    if (!std::filesystem::exists(shared / "ontologies")) {
        state.SkipWithError("../shared/ontologies is absent");
        return;
    }
    cluster(state, ontology_definitions(static_cast<std::size_t>(state.range(0))));
}
// 3210 is every definition the two ontologies hold.
BENCHMARK(BM_ClusterOntologyDefinitions)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(3210)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace varnelo

BENCHMARK_MAIN();
