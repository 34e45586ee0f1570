// Varnelo's SPARQL engine against a peer store (the npm package oxigraph, run with node) on the
// same files and the same queries, in one run, with the ratios. The queries are the .rq files
// of bench/sparql_peer/queries; the files are eco-basic.owl from ../shared and a 120 MB file of
// 30 renamed copies of it, generated in the build tree on first use.
//
//   bench_sparql_peer [--runs N] [--large-runs N] [--small-only] [--no-peer]
//
// On eco-basic each query runs once untimed, then N times on each side (5 by default). On the
// large file, where some of the peer's queries take minutes, each runs --large-runs times (1 by
// default) with no untimed run. The table shows the medians of wall time and of CPU time (user +
// system), which a machine shared with other work disturbs less. A ratio (Varnelo's time over
// the peer's) of 1 or less means Varnelo is at least as fast. --no-peer times Varnelo alone, for
// tuning the engine between runs with the peer.

#include "Eco_Copies.hpp"
#include "platform/Files.hpp"
#include "platform/Process.hpp"
#include "platform/Text.hpp"
#include "query/Rdf_IO.hpp"
#include "query/Sparql_Engine.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace varnelo;
namespace fs = std::filesystem;

const fs::path shared = VARNELO_SHARED;
const fs::path queries_folder = VARNELO_BENCH_SOURCE "/sparql_peer/queries";
const fs::path peer_script = VARNELO_BENCH_SOURCE "/sparql_peer/peer_run.js";
const fs::path peer_package = VARNELO_PEER_PACKAGE;
const fs::path data_folder = VARNELO_BENCH_DATA;

// The peer loads the large file in seconds, but some of its queries there take minutes; a
// node that runs longer than this is stopped rather than holding the run.
constexpr auto peer_time_limit = std::chrono::minutes(60);

struct Timing {
    int runs = 5;
    bool warm_up = true; // one untimed run first
};

struct Query {
    std::string name;
    fs::path file;
    std::string text;
};

struct Figures {
    std::optional<double> load_ms;
    std::size_t triples = 0;
    std::vector<double> median_ms; // one per query; negative when the query failed
    std::vector<double> median_cpu_ms;
    std::vector<std::size_t> rows;
    std::string error; // why nothing could be measured
};

std::vector<Query> read_queries() {
    std::vector<Query> out;
    for (const auto& entry : fs::directory_iterator(queries_folder)) {
        if (entry.path().extension() == ".rq") {
            out.push_back({entry.path().stem().string(), entry.path(), read_file(entry.path())});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Query& a, const Query& b) { return a.name < b.name; });
    return out;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double cpu_milliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Figures run_varnelo(const fs::path& file, const std::vector<Query>& queries, Timing timing) {
    Figures f;
    const auto start = std::chrono::steady_clock::now();
    std::optional<sparql::Dataset> data;
    try {
        data.emplace(rdf::parse_rdf_file(file, rdf::Syntax::RdfXml));
    } catch (const std::exception& e) {
        f.error = e.what();
        return f;
    }
    f.load_ms = milliseconds_since(start);
    f.triples = data->size();
    for (const auto& q : queries) {
        std::vector<double> times, cpu_times;
        std::size_t rows = 0;
        try {
            for (int i = timing.warm_up ? 0 : 1; i <= timing.runs; ++i) {
                const auto begin = std::chrono::steady_clock::now();
                const double cpu_begin = cpu_milliseconds();
                rows = sparql::execute_query(*data, q.text).rows.size();
                if (i > 0) {
                    times.push_back(milliseconds_since(begin));
                    cpu_times.push_back(cpu_milliseconds() - cpu_begin);
                }
            }
        } catch (const std::exception& e) {
            std::cerr << q.file.string() << ": " << e.what() << '\n';
            times = cpu_times = {-1};
        }
        f.median_ms.push_back(median(times));
        f.median_cpu_ms.push_back(median(cpu_times));
        f.rows.push_back(rows);
    }
    return f;
}

// The peer prints a line of figures as it finishes each step, to a file, so a run stopped at
// the time limit still shows the queries it finished.
Figures run_peer(const fs::path& file, const std::vector<Query>& queries, Timing timing) {
    Figures f;
    std::vector<std::string> argv = {
        "node",        peer_script.string(),        peer_package.string(),
        file.string(), std::to_string(timing.runs), timing.warm_up ? "1" : "0"};
    for (const auto& q : queries) {
        argv.push_back(q.file.string());
    }
    fs::create_directories(data_folder);
    SpawnOptions output;
    output.out_file = data_folder / "peer-figures.jsonl";
    output.err_file = data_folder / "peer-errors.txt";
    std::optional<ExitStatus> status;
    try {
        status = wait_process(start_process(argv, output), peer_time_limit);
    } catch (const std::exception& e) {
        f.error = e.what();
        return f;
    }
    if (!status) {
        f.error = "node did not finish within " +
                  std::to_string(
                      std::chrono::duration_cast<std::chrono::minutes>(peer_time_limit).count()) +
                  " minutes and was stopped";
    } else if (!status->succeeded()) {
        f.error = "node " + peer_script.string() + " ended with " + status->describe() + ": " +
                  read_file(output.err_file);
    }
    try {
        for (const auto& line : split_at(read_file(output.out_file), '\n')) {
            if (line.empty()) {
                continue;
            }
            const auto json = nlohmann::json::parse(line);
            if (json.contains("load_ms")) {
                f.load_ms = json.at("load_ms").get<double>();
                f.triples = json.at("triples").get<std::size_t>();
                continue;
            }
            f.median_ms.push_back(json.at("median_ms").get<double>());
            f.median_cpu_ms.push_back(json.at("median_cpu_ms").get<double>());
            f.rows.push_back(json.at("rows").get<std::size_t>());
        }
    } catch (const nlohmann::json::exception& e) {
        f.error = "node " + peer_script.string() + " printed what is not its figures in " +
                  output.out_file.string() + " (" + e.what() + ")";
    }
    return f;
}

std::string cell(std::optional<double> ms) {
    char buf[32];
    if (!ms || *ms < 0) {
        return "failed";
    }
    std::snprintf(buf, sizeof buf, "%.1f", *ms);
    return buf;
}

std::string ratio(std::optional<double> ours, std::optional<double> theirs) {
    char buf[32];
    if (!ours || !theirs || *ours < 0 || *theirs <= 0) {
        return "-";
    }
    std::snprintf(buf, sizeof buf, "%.2f", *ours / *theirs);
    return buf;
}

void print_table(const fs::path& file, const std::vector<Query>& queries, const Figures& ours,
                 const Figures& theirs, Timing timing) {
    std::printf("\n%s: %zu triples (Varnelo), %zu (peer); median of %d runs, in ms\n",
                file.filename().c_str(), ours.triples, theirs.triples, timing.runs);
    for (const auto* f : {&ours, &theirs}) {
        if (!f->error.empty()) {
            std::printf("  %s failed: %s\n", f == &ours ? "Varnelo" : "peer", f->error.c_str());
        }
    }
    std::printf("%-26s %9s %9s %6s  %9s %9s %6s  %s\n", "query", "Varnelo", "peer", "ratio",
                "cpu ours", "cpu peer", "ratio", "rows");
    std::printf("%-26s %9s %9s %6s\n", "load", cell(ours.load_ms).c_str(),
                cell(theirs.load_ms).c_str(), ratio(ours.load_ms, theirs.load_ms).c_str());
    for (std::size_t i = 0; i < queries.size(); ++i) {
        auto at = [&](const Figures& f) -> std::optional<double> {
            return i < f.median_ms.size() ? std::optional<double>(f.median_ms[i]) : std::nullopt;
        };
        auto cpu = [&](const Figures& f) -> std::optional<double> {
            return i < f.median_cpu_ms.size() ? std::optional<double>(f.median_cpu_ms[i])
                                              : std::nullopt;
        };
        auto rows = [&](const Figures& f) {
            return i < f.rows.size() ? std::to_string(f.rows[i]) : std::string("-");
        };
        std::string count = rows(ours);
        if (rows(theirs) != count) {
            count += " (peer: " + rows(theirs) + ")";
        }
        std::printf(
            "%-26s %9s %9s %6s  %9s %9s %6s  %s\n", queries[i].name.c_str(), cell(at(ours)).c_str(),
            cell(at(theirs)).c_str(), ratio(at(ours), at(theirs)).c_str(), cell(cpu(ours)).c_str(),
            cell(cpu(theirs)).c_str(), ratio(cpu(ours), cpu(theirs)).c_str(), count.c_str());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    Timing small;
    Timing large{1, false};
    bool small_only = false;
    bool peer = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            small.runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--large-runs" && i + 1 < argc) {
            large.runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--small-only") {
            small_only = true;
        } else if (arg == "--no-peer") {
            peer = false;
        } else {
            std::cerr << "usage: bench_sparql_peer [--runs N] [--large-runs N] [--small-only] "
                         "[--no-peer]\n";
            return 2;
        }
    }
    try {
        const fs::path eco = shared / "ontologies/eco-basic.owl";
        if (!fs::exists(eco)) {
            throw std::runtime_error(eco.string() + " is missing: the bench reads ../shared");
        }
        if (peer && !fs::exists(peer_package / "node.js")) {
            throw std::runtime_error(peer_package.string() +
                                     " holds no peer package: build the bench_sparql_peer target");
        }
        const auto queries = read_queries();
        std::vector<fs::path> files = {eco};
        if (!small_only) {
            files.push_back(bench::eco_copies_file(data_folder, 30));
        }
        for (const auto& file : files) {
            // One side at a time, so neither holds memory while the other is timed.
            const Timing timing = file == eco ? small : large;
            const Figures ours = run_varnelo(file, queries, timing);
            Figures theirs;
            if (peer) {
                theirs = run_peer(file, queries, timing);
            } else {
                theirs.error = "not run (--no-peer)";
            }
            print_table(file, queries, ours, theirs, timing);
        }
    } catch (const std::exception& e) {
        std::cerr << "bench_sparql_peer: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
