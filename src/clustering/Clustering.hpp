#pragma once

// Groups the terms of a saved terms CSV by the similarity of their definitions: TF-IDF rows,
// k-means for every candidate number of clusters, and the labelling with the best mean
// silhouette wins. The expert reads the groups as candidate siblings under one class.

#include "platform/Csv.hpp"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// One row of the terms CSV: the term and its definition, both lower-cased, the definition cut
// before its first source mark.
struct DefinitionRecord {
    std::string term;
    std::string definition;
};

// Every row after the header, in file order; rows with fewer than two fields are skipped.
// `source` names the file in errors.
std::vector<DefinitionRecord> definition_records(const std::vector<CsvRow>& rows,
                                                 std::string_view source);
std::vector<DefinitionRecord> load_doc(const std::filesystem::path& file);

// The tokens of one definition: non-letters separate words, stopwords go (except those the
// tagger, seeing the word alone, calls a past-tense verb or a possessive pronoun), and full
// stops and hyphens inside a word are dropped, so "cell-wall" gives "cellwall".
std::vector<std::string> doc_cleaner(std::string_view definition);

// Definitions are short, so a row holds only its non-zero entries, by ascending column.
struct SparseEntry {
    std::uint32_t column = 0;
    double value = 0;
};
using SparseRow = std::vector<SparseEntry>;

struct TfidfMatrix {
    std::vector<std::string> vocabulary; // column names, alphabetical
    std::vector<SparseRow> rows;         // one per document, unit length or empty
};

// Counts of the words found in at least 4% and at most 96% of the documents, weighted by the
// smoothed inverse document frequency ln((1 + n) / (1 + df)) + 1.
TfidfMatrix tfidf(const std::vector<std::string>& documents);

// Mean silhouette of a labelling with Euclidean distance; a point alone in its cluster scores 0.
// Needs at least two clusters.
double silhouette_score(const std::vector<SparseRow>& rows, const std::vector<int>& labels);

// The numbers of clusters tried for n records: 3 to n / 2 - 1. Empty below 8 records.
struct ClusterCountRange {
    std::size_t first = 3;
    std::size_t last = 0; // inclusive; below `first` when there is nothing to try
};
ClusterCountRange cluster_count_range(std::size_t records);

// Cluster number (the index) to the terms of its records, in file order.
using ClusterMap = std::vector<std::vector<std::string>>;

struct Clustering {
    std::size_t k = 0; // 0 when there was nothing to cluster
    double silhouette = 0;
    ClusterMap clusters;
    std::string nothing_to_cluster; // why, when k is 0
};

// k-means with k-means++ seeding, best of ten restarts by inertia: the label of every row.
std::vector<int> cluster_sentences(const std::vector<SparseRow>& rows, std::size_t k,
                                   std::mt19937_64& random);

Clustering cluster_records(const std::vector<DefinitionRecord>& records, std::mt19937_64& random);

// The whole clustering of a terms CSV. Without a seed every run draws its own.
Clustering temp_clustering(const std::filesystem::path& file,
                           std::optional<std::uint64_t> seed = std::nullopt);

// One table row of the clustering window, as the clusters CSV stores it: the cluster number and
// its members joined by ", ".
struct ClusterRow {
    std::string number;
    std::string members;

    bool operator==(const ClusterRow&) const = default;
};

std::vector<ClusterRow> cluster_rows(const ClusterMap& clusters);

// "Varnelo_Clusters_%H%M%S_%m%d%Y.csv" at that local time.
std::string clusters_file_name(const std::tm& local_time);

// Writes a new clusters CSV holding the rows.
void write_clusters_csv(const std::filesystem::path& file, const std::vector<ClusterRow>& rows);

// Rewrites an existing clusters CSV with the rows before those already in it. Returns false,
// leaving the file as it was, when its header is not exactly "Cluster Number", "Members".
bool prepend_to_clusters_csv(const std::filesystem::path& file,
                             const std::vector<ClusterRow>& rows);

} // namespace varnelo
