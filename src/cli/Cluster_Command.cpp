/*
 * Registers the "cluster" subcommand, whose callback clusters the terms of a table by their
 * definitions through temp_clustering and prints the outcome as one JSON object. The options live
 * in a shared struct because CLI11 writes the parsed values into its fields after this function
 * has returned, and the callback reads them only when the subcommand runs.
 */
#include "cli/Commands.hpp"
#include "clustering/Clustering.hpp"

#include <memory>
#include <optional>

namespace varnelo::cli {

namespace {

struct ClusterOptions {
    std::string table;
    std::optional<std::uint64_t> seed;
};

} // namespace

void add_cluster_command(CLI::App& app) {
    auto options = std::make_shared<ClusterOptions>();
    auto* cmd = app.add_subcommand("cluster",
                                   "Cluster the terms of a terms CSV by their definitions: "
                                   "{\"k\", \"silhouette\", \"clusters\": {\"0\": [terms], ...}}");
    cmd->add_option("--seed", options->seed,
                    "seed of the random choices, for a reproducible result (default: a new one "
                    "every run)");
    cmd->add_option("TABLE", options->table, "terms CSV: term, then definition, after a header")
        ->required();
    cmd->callback([options] {
        const auto result = temp_clustering(options->table, options->seed);
        ordered_json clusters = ordered_json::object();
        for (std::size_t c = 0; c < result.clusters.size(); ++c) {
            clusters[std::to_string(c)] = result.clusters[c];
        }
        // A k of 0 marks a result without clusters: the silhouette is printed as null, and the
        // reason from nothing_to_cluster is added as a fourth key.
        ordered_json out = {
            {"k", result.k},
            {"silhouette", result.k == 0 ? ordered_json() : ordered_json(result.silhouette)},
            {"clusters", std::move(clusters)}};
        if (result.k == 0) {
            out["nothing_to_cluster"] = result.nothing_to_cluster;
        }
        print_json(out);
    });
}

} // namespace varnelo::cli
