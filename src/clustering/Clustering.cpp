/*
 * Groups the terms of a definitions table by the words of their definitions. load_doc reads the
 * table into lowercase term and definition records. cluster_records then builds tf-idf rows over
 * words that are neither too rare nor too common, merges identical rows into weighted points with
 * a precomputed distance matrix, and runs k-means++ seeding with Lloyd iterations and restarts for
 * each cluster count in range. It keeps the count with the highest weighted silhouette. Other
 * helpers write the clusters as a CSV with a "Cluster Number, Members" header, or prepend them to
 * such a file.
 */
#include "clustering/Clustering.hpp"

#include "platform/Files.hpp"
#include "platform/Table_Reader.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace varnelo {

namespace {

// Below this many definitions, cluster_records refuses to cluster.
constexpr std::size_t fewest_records = 8;
// These are document-frequency bounds given as shares of the definition count: with 100
// definitions, a word enters the vocabulary only if it appears in 4 to 96 of them.
constexpr double lowest_document_share = 0.04;
constexpr double highest_document_share = 0.96;
// k_means runs this many seedings and keeps the one with the lowest inertia; lloyd stops after
// iteration_limit passes even if labels are still changing.
constexpr int restarts = 10;
constexpr int iteration_limit = 300;

// Stopwords that the tagger reads as a past-tense verb or a possessive pronoun carry meaning in
// a definition ("her", "did"), so they stay.
const std::unordered_set<std::string>& stop_list() {
    // The list is built once, on first use, and each stopword is tagged alone, out of any context.
    static const std::unordered_set<std::string> list = [] {
        std::unordered_set<std::string> words;
        for (const auto& word : nlp::stopwords()) {
            const auto tag = nlp::pos_tag({word}).front().second;
            if (tag != "VBD" && tag != "PRP$") {
                words.insert(word);
            }
        }
        return words;
    }();
    return list;
}

// A merge over two rows sorted by ascending column, where only columns present in both add to the
// sum. The rows {1: 0.6, 4: 0.8} and {4: 0.5, 7: 1} give 0.8 × 0.5 = 0.4. Rows out of column order
// would miss matches.
double dot(const SparseRow& a, const SparseRow& b) {
    double sum = 0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (i->column < j->column) {
            ++i;
        } else if (j->column < i->column) {
            ++j;
        } else {
            sum += i->value * j->value;
            ++i;
            ++j;
        }
    }
    return sum;
}

double squared_norm(const SparseRow& row) {
    return dot(row, row);
}

// The rows as points with weights. Identical rows become one point weighing as many rows: the
// few frequent words that survive the document-frequency limits repeat in the same
// combinations, so thousands of definitions make a few hundred points, and k-means and the
// silhouette give identical rows the same label anyway.
struct WeightedPoints {
    // rows holds one distinct row per point and weights how many input rows each point stands for.
    // point_of_row gives the point of each input row in input order, and dimension is one past the
    // highest column seen.
    std::vector<SparseRow> rows;
    std::vector<double> weights;
    std::vector<std::size_t> point_of_row;
    std::size_t dimension = 0;
    std::vector<float> distances; // Euclidean, point by point

    std::size_t size() const { return rows.size(); }
    // Reads the n × n row-major matrix, which is symmetric with a zero diagonal; it holds n²
    // floats, so memory grows with the square of the number of distinct rows.
    double distance(std::size_t a, std::size_t b) const { return distances[a * size() + b]; }
};

// The entries' bytes, field by field: a whole entry would bring its padding along.
std::string row_key(const SparseRow& row) {
    // Each entry takes 4 + 8 = 12 bytes, so a row of two entries gives a 24-byte key; equal keys
    // mean the same columns and byte-identical values.
    constexpr std::size_t entry_size = sizeof(std::uint32_t) + sizeof(double);
    std::string key(row.size() * entry_size, '\0');
    for (std::size_t i = 0; i < row.size(); ++i) {
        std::memcpy(key.data() + i * entry_size, &row[i].column, sizeof(std::uint32_t));
        std::memcpy(key.data() + i * entry_size + sizeof(std::uint32_t), &row[i].value,
                    sizeof(double));
    }
    return key;
}

WeightedPoints weighted_points(const std::vector<SparseRow>& rows, bool merge_identical) {
    WeightedPoints points;
    std::unordered_map<std::string, std::size_t> seen;
    for (const auto& row : rows) {
        std::size_t index = points.size();
        if (merge_identical) {
            // try_emplace keeps the first index stored for a key, so a repeated row gets its
            // earlier point, while a new row gets points.size() and is appended below. Without
            // merging, every row is new.
            index = seen.try_emplace(row_key(row), points.size()).first->second;
        }
        if (index == points.size()) {
            points.rows.push_back(row);
            points.weights.push_back(0);
            for (const auto& entry : row) {
                points.dimension = std::max<std::size_t>(points.dimension, entry.column + 1);
            }
        }
        points.weights[index] += 1;
        points.point_of_row.push_back(index);
    }
    const std::size_t n = points.size();
    std::vector<double> norms(n);
    for (std::size_t i = 0; i < n; ++i) {
        norms[i] = squared_norm(points.rows[i]);
    }
    // Distances come from d² = |a|² + |b|² − 2a·b, and rounding can push d² for near-identical
    // rows slightly below zero, hence the clamp before the square root. Only the upper triangle is
    // computed; it is then mirrored.
    points.distances.assign(n * n, 0.0F);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const double d2 = norms[i] + norms[j] - 2 * dot(points.rows[i], points.rows[j]);
            const auto d = static_cast<float>(std::sqrt(std::max(d2, 0.0)));
            points.distances[i * n + j] = d;
            points.distances[j * n + i] = d;
        }
    }
    return points;
}

// An index drawn with probability proportional to its mass; `total` is the sum of the masses.
std::size_t draw(const std::vector<double>& mass, double total, std::mt19937_64& random) {
    // The target is uniform in [0, total), and masses are summed in order, skipping zeros, until
    // the running sum passes it. For masses [0, 2, 1] and a target of 2.5, the sum is 2 at index 1
    // and 3 at index 2, so index 2 is drawn. If rounding keeps the sum from passing the target,
    // the last positive index is returned.
    const double target = std::uniform_real_distribution<double>(0.0, total)(random);
    double running = 0;
    std::size_t last_positive = 0;
    for (std::size_t i = 0; i < mass.size(); ++i) {
        if (mass[i] > 0) {
            running += mass[i];
            last_positive = i;
            if (running > target) {
                return i;
            }
        }
    }
    return last_positive;
}

// The centres as point indices, and for each point the number of the centre nearest to it, which
// lloyd takes as its first labelling.
struct Seeding {
    std::vector<std::size_t> centres;
    std::vector<int> nearest_centre; // one per point
};

// k-means++: each further centre is a point drawn with probability proportional to its weight
// times its squared distance to the nearest centre so far. Fewer than k centres come back when
// the points have fewer distinct positions.
Seeding seed_centres(const WeightedPoints& points, std::size_t k, std::mt19937_64& random) {
    const std::size_t n = points.size();
    double total_weight = 0;
    for (double w : points.weights) {
        total_weight += w;
    }
    Seeding seeding;
    // The first centre is drawn by weight alone; weights count rows, so each one is at least 1 and
    // total_weight is positive.
    seeding.centres.push_back(draw(points.weights, total_weight, random));
    seeding.nearest_centre.assign(n, 0);
    std::vector<double> mass(n);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = points.distance(i, seeding.centres.front());
        mass[i] = points.weights[i] * d * d;
        total += mass[i];
    }
    // A point's mass drops to zero once it is a centre, so total reaches zero when every point at
    // a positive distance has become one, and the loop then ends with fewer than k centres.
    while (seeding.centres.size() < k && total > 0) {
        const std::size_t centre = draw(mass, total, random);
        const auto label = static_cast<int>(seeding.centres.size());
        seeding.centres.push_back(centre);
        total = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = points.distance(i, centre);
            // A point is relabelled only when the new centre is strictly closer, so ties keep the
            // earlier centre; the drawn centre itself gets mass 0 and its own label.
            if (const double m = points.weights[i] * d * d; m < mass[i]) {
                mass[i] = m;
                seeding.nearest_centre[i] = label;
            }
            total += mass[i];
        }
    }
    return seeding;
}

struct Labelling {
    std::vector<int> labels; // one per point
    double inertia = 0;
};

// Lloyd's iterations from the seeded centres until no label changes.
Labelling lloyd(const WeightedPoints& points, Seeding seeding) {
    const std::size_t n = points.size();
    const std::size_t k = seeding.centres.size();
    const std::size_t dim = points.dimension;
    Labelling result;
    result.labels = std::move(seeding.nearest_centre);
    // Centres column by column, so that a sparse point meets every centre in one pass per entry;
    // single precision suffices to pick the nearest and halves what the passes read.
    std::vector<float> by_column(dim * k);
    std::vector<float> centre_norms(k);
    std::vector<double> cluster_weight(k);
    std::vector<std::size_t> cluster_points(k);
    struct Stream {
        const float* column;
        float twice;
    };
    std::vector<Stream> streams;
    std::vector<double> nearest(n);
    for (int iteration = 0; iteration < iteration_limit; ++iteration) {
        std::fill(by_column.begin(), by_column.end(), 0.0F);
        std::fill(cluster_weight.begin(), cluster_weight.end(), 0.0);
        // by_column[column * k + c] first sums weight × value over the members of cluster c; once
        // divided by the cluster's weight below, it holds the centre's coordinate, and
        // centre_norms collects each |c|².
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = static_cast<std::size_t>(result.labels[i]);
            cluster_weight[c] += points.weights[i];
            for (const auto& entry : points.rows[i]) {
                by_column[entry.column * k + c] +=
                    static_cast<float>(points.weights[i] * entry.value);
            }
        }
        std::fill(centre_norms.begin(), centre_norms.end(), 0.0F);
        for (std::size_t column = 0; column < dim; ++column) {
            for (std::size_t c = 0; c < k; ++c) {
                float& value = by_column[column * k + c];
                // Each cluster has members when this runs: seeding labels every centre with its
                // own number, and the refill below gives any emptied cluster a point before the
                // next pass.
                value = static_cast<float>(value / cluster_weight[c]);
                centre_norms[c] += value * value;
            }
        }
        bool changed = false;
        std::fill(cluster_points.begin(), cluster_points.end(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            // One pass over the centres, reading the columns of the point's few words side by
            // side: d² = |x|² + |c|² - 2 x·c, and |x|² is the same for every centre.
            streams.clear();
            for (const auto& entry : points.rows[i]) {
                streams.push_back(
                    {&by_column[entry.column * k], static_cast<float>(2 * entry.value)});
            }
            std::size_t best = 0;
            float best_score = std::numeric_limits<float>::infinity();
            for (std::size_t c = 0; c < k; ++c) {
                // score is |c|² − 2x·c, read only over the point's own columns. For x with 1 at
                // one column and a centre with 0.5 there and |c|² = 0.5, the score is 0.5 − 1 =
                // −0.5; with |x|² = 1, d² = 0.5.
                float score = centre_norms[c];
                for (const auto& [column, twice] : streams) {
                    score -= twice * column[c];
                }
                // The strict comparison keeps the lowest-numbered centre on ties.
                if (score < best_score) {
                    best_score = score;
                    best = c;
                }
            }
            // Adding |x|² back gives the squared distance to the chosen centre, clamped at zero
            // against rounding; the refill and the inertia both use it.
            nearest[i] = std::max(double{best_score} + squared_norm(points.rows[i]), 0.0);
            changed = changed || result.labels[i] != static_cast<int>(best);
            result.labels[i] = static_cast<int>(best);
            ++cluster_points[best];
        }
        // A cluster left empty takes the point farthest from its centre among the clusters that
        // can spare one, so that every cluster number keeps members.
        for (std::size_t c = 0; c < k; ++c) {
            if (cluster_points[c] != 0) {
                continue;
            }
            // Points are taken only from clusters of more than one, so the donor never empties.
            // The moved point's distance is reset to 0 because it alone defines its new cluster,
            // and changed forces another pass so that the centres are recomputed.
            std::size_t farthest = n;
            for (std::size_t i = 0; i < n; ++i) {
                if (cluster_points[static_cast<std::size_t>(result.labels[i])] > 1 &&
                    (farthest == n || nearest[i] > nearest[farthest])) {
                    farthest = i;
                }
            }
            --cluster_points[static_cast<std::size_t>(result.labels[farthest])];
            result.labels[farthest] = static_cast<int>(c);
            nearest[farthest] = 0;
            cluster_points[c] = 1;
            changed = true;
        }
        if (!changed) {
            break;
        }
    }
    // Inertia is the weighted sum of squared distances from the last assignment pass, so each
    // point counts once per row it stands for.
    result.inertia = 0;
    for (std::size_t i = 0; i < n; ++i) {
        result.inertia += points.weights[i] * nearest[i];
    }
    return result;
}

// Each restart draws a new seeding from the same generator, so the result depends on the
// generator's state on entry. The first run is always kept, and a later one replaces it only with
// strictly lower inertia.
std::vector<int> k_means(const WeightedPoints& points, std::size_t k, std::mt19937_64& random) {
    Labelling best;
    for (int run = 0; run < restarts; ++run) {
        auto labelling = lloyd(points, seed_centres(points, k, random));
        if (run == 0 || labelling.inertia < best.inertia) {
            best = std::move(labelling);
        }
    }
    return best.labels;
}

double weighted_silhouette(const WeightedPoints& points, const std::vector<int>& labels) {
    const std::size_t n = points.size();
    // The cluster count is one more than the highest label.
    const auto clusters =
        static_cast<std::size_t>(*std::max_element(labels.begin(), labels.end())) + 1;
    std::vector<double> size(clusters);
    double total_weight = 0;
    for (std::size_t i = 0; i < n; ++i) {
        size[static_cast<std::size_t>(labels[i])] += points.weights[i];
        total_weight += points.weights[i];
    }
    if (std::count_if(size.begin(), size.end(), [](double s) { return s > 0; }) < 2) {
        throw std::invalid_argument("a silhouette needs at least two clusters");
    }
    std::vector<double> sums(clusters);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (std::size_t j = 0; j < n; ++j) {
            // The sums include the point itself at distance 0. Its own cluster's sum is divided by
            // that cluster's weight minus one, so the other rows identical to it count at distance
            // 0. A point of weight 3 alone in its cluster gets a = 0, and so, for b > 0, a
            // silhouette of 1 for each of its 3 rows.
            sums[static_cast<std::size_t>(labels[j])] += points.weights[j] * points.distance(i, j);
        }
        const auto own = static_cast<std::size_t>(labels[i]);
        // A cluster of weight 1 scores 0 for its lone row, yet that row still counts in
        // total_weight, which divides the sum.
        if (size[own] <= 1) {
            continue;
        }
        const double a = sums[own] / (size[own] - 1);
        double b = std::numeric_limits<double>::infinity();
        for (std::size_t c = 0; c < clusters; ++c) {
            if (c != own && size[c] > 0) {
                b = std::min(b, sums[c] / size[c]);
            }
        }
        // When a and b are both 0 the row adds nothing; otherwise (b − a) / max(a, b) lies between
        // −1 and 1, so the weighted mean does too.
        const double spread = std::max(a, b);
        if (spread > 0) {
            total += points.weights[i] * (b - a) / spread;
        }
    }
    return total / total_weight;
}

std::vector<int> labels_of_rows(const WeightedPoints& points, const std::vector<int>& labels) {
    std::vector<int> rows;
    rows.reserve(points.point_of_row.size());
    // Expands the point labels back to one label per input row, in row order.
    for (std::size_t point : points.point_of_row) {
        rows.push_back(labels[point]);
    }
    return rows;
}

const CsvRow clusters_header{"Cluster Number", "Members"};

std::vector<CsvRow> clusters_table(const std::vector<ClusterRow>& rows) {
    std::vector<CsvRow> table{clusters_header};
    for (const auto& row : rows) {
        table.push_back({row.number, row.members});
    }
    return table;
}

Clustering nothing_to_cluster(std::string why) {
    Clustering result;
    result.nothing_to_cluster = "Nothing to cluster: " + std::move(why);
    return result;
}

} // namespace

std::vector<DefinitionRecord> definition_records(const std::vector<CsvRow>& rows,
                                                 std::string_view source) {
    std::vector<DefinitionRecord> records;
    // Row 0 is taken as the header and skipped, as are rows of fewer than two cells; only the
    // first two cells are read.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        if (row.size() < 2) {
            continue;
        }
        const std::string_view text = row[1];
        try {
            // The definition is cut before the first "(Source:", and keeps all its text when there
            // is none; term and definition are both lowercased.
            records.push_back({to_lower(row[0]), to_lower(text.substr(0, text.find("(Source:")))});
        } catch (const std::runtime_error& e) {
            // The row number is 1-based and counts the header, so the first record is reported as
            // "row 2".
            throw std::runtime_error(std::string(source) + ": row " + std::to_string(r + 1) + ": " +
                                     e.what());
        }
    }
    return records;
}

std::vector<DefinitionRecord> load_doc(const std::filesystem::path& file) {
    // The file was chosen as a table, and a workbook's bytes are no CSV text: it is read as the
    // workbook it is, by the rule every table-reading entry follows.
    if (file.string().find(".xls") != std::string::npos) {
        // Any path containing ".xls", ".xlsx" included, is read as a workbook; its column names
        // become the header row, which definition_records then skips.
        const auto table = read_excel_table(file);
        std::vector<CsvRow> rows{table.columns};
        for (const auto& record : table.rows) {
            CsvRow& row = rows.emplace_back();
            for (const auto& cell : record) {
                row.push_back(cell.text);
            }
        }
        return definition_records(rows, file.string());
    }
    return definition_records(parse_csv(read_file(file), file.string()), file.string());
}

std::vector<std::string> doc_cleaner(std::string_view definition) {
    std::string spaced;
    spaced.reserve(definition.size());
    bool in_run = false;
    // Only ASCII lowercase letters, blanks, '.' and '-' are kept, and each run of other characters
    // becomes one blank, so "a,b;;c" becomes "a b c" and digits vanish.
    for (char c : lower_ascii(definition)) {
        if (is_ascii_lower_letter(c) || c == ' ' || c == '.' || c == '-') {
            spaced += c;
            in_run = false;
        } else if (!in_run) {
            spaced += ' ';
            in_run = true;
        }
    }
    const auto& stops = stop_list();
    std::vector<std::string> tokens;
    for (const auto& word : split_whitespace(spaced)) {
        if (stops.contains(word)) {
            continue;
        }
        // Stopwords are checked before the punctuation goes: "it." stays a word.
        if (auto token = remove_ascii_punctuation(word, false); !token.empty()) {
            tokens.push_back(std::move(token));
        }
    }
    return tokens;
}

TfidfMatrix tfidf(const std::vector<std::string>& documents) {
    const double n = static_cast<double>(documents.size());
    std::vector<std::vector<std::string>> tokens;
    tokens.reserve(documents.size());
    std::unordered_map<std::string, std::size_t> document_frequency;
    for (const auto& document : documents) {
        tokens.push_back(doc_cleaner(document));
        // Each word counts once per document, however often it repeats there.
        std::unordered_set<std::string_view> distinct(tokens.back().begin(), tokens.back().end());
        for (const auto word : distinct) {
            ++document_frequency[std::string(word)];
        }
    }
    TfidfMatrix matrix;
    for (const auto& [word, df] : document_frequency) {
        const auto share = static_cast<double>(df);
        if (share >= lowest_document_share * n && share <= highest_document_share * n) {
            matrix.vocabulary.push_back(word);
        }
    }
    // Sorting puts the columns in alphabetical word order, independent of hash order, so equal
    // inputs give equal matrices.
    std::sort(matrix.vocabulary.begin(), matrix.vocabulary.end());
    std::unordered_map<std::string_view, std::uint32_t> column_of;
    std::vector<double> idf;
    for (const auto& word : matrix.vocabulary) {
        column_of.emplace(word, static_cast<std::uint32_t>(idf.size()));
        // This is a smoothed idf: with 10 definitions and a word in 3 of them, ln(11/4) + 1 ≈
        // 2.01, and rarer words weigh more.
        idf.push_back(std::log((1 + n) / (1 + static_cast<double>(document_frequency[word]))) + 1);
    }
    matrix.rows.reserve(documents.size());
    for (const auto& words : tokens) {
        // A std::map keeps the columns ascending, the order that dot relies on.
        std::map<std::uint32_t, double> counts;
        for (const auto& word : words) {
            if (const auto found = column_of.find(word); found != column_of.end()) {
                counts[found->second] += 1;
            }
        }
        SparseRow row;
        double norm = 0;
        for (const auto& [column, count] : counts) {
            row.push_back({column, count * idf[column]});
            norm += row.back().value * row.back().value;
        }
        // Rows are scaled to unit length. A definition with no vocabulary word yields an empty
        // row, and the division loop then has nothing to divide.
        norm = std::sqrt(norm);
        for (auto& entry : row) {
            entry.value /= norm;
        }
        matrix.rows.push_back(std::move(row));
    }
    return matrix;
}

double silhouette_score(const std::vector<SparseRow>& rows, const std::vector<int>& labels) {
    if (rows.size() != labels.size() || rows.empty()) {
        throw std::invalid_argument("a silhouette needs one label per row");
    }
    // Rows are not merged here, so each row is its own point of weight 1.
    return weighted_silhouette(weighted_points(rows, false), labels);
}

ClusterCountRange cluster_count_range(std::size_t records) {
    ClusterCountRange range;
    // The highest cluster count tried is half the records minus one, or 0 below two records: 20
    // records give 9. range.first keeps ClusterCountRange's own initial value.
    range.last = records / 2 >= 1 ? records / 2 - 1 : 0;
    return range;
}

std::vector<int> cluster_sentences(const std::vector<SparseRow>& rows, std::size_t k,
                                   std::mt19937_64& random) {
    const auto points = weighted_points(rows, true);
    // Identical rows are merged for k-means, and the labels are then copied back to every row each
    // point stood for.
    return labels_of_rows(points, k_means(points, k, random));
}

Clustering cluster_records(const std::vector<DefinitionRecord>& records, std::mt19937_64& random) {
    const auto range = cluster_count_range(records.size());
    if (records.size() < fewest_records) {
        return nothing_to_cluster("the file holds " + std::to_string(records.size()) +
                                  " definitions, and at least " + std::to_string(fewest_records) +
                                  " are needed.");
    }
    std::vector<std::string> definitions;
    definitions.reserve(records.size());
    for (const auto& record : records) {
        definitions.push_back(record.definition);
    }
    const auto matrix = tfidf(definitions);
    if (matrix.vocabulary.empty()) {
        return nothing_to_cluster(
            "no word occurs in at least 4% and at most 96% of the definitions.");
    }
    // Example of the clipping below: 40 records allow counts up to 19, but with 6 distinct rows
    // the loop stops at 6, or at range.first if that is larger.
    const auto points = weighted_points(matrix.rows, true);
    // Once every distinct row has a cluster of its own, more clusters only add empty ones: the
    // labelling and its silhouette stay the same, and ties go to the smaller count.
    const std::size_t last = std::min(range.last, std::max(range.first, points.size()));
    Clustering best;
    std::vector<int> best_labels;
    for (std::size_t k = range.first; k <= last; ++k) {
        auto labels = k_means(points, k, random);
        const double score = weighted_silhouette(points, labels);
        // The strict comparison keeps the smaller count on equal silhouettes, and the first count
        // tried is always taken while best.k is still 0.
        if (best.k == 0 || score > best.silhouette) {
            best.k = k;
            best.silhouette = score;
            best_labels = std::move(labels);
        }
    }
    best.clusters.resize(best.k);
    // Each record's term goes to the cluster of its point, in record order, so each cluster lists
    // its members in the table's order.
    for (std::size_t r = 0; r < records.size(); ++r) {
        const auto label = static_cast<std::size_t>(best_labels[points.point_of_row[r]]);
        best.clusters[label].push_back(records[r].term);
    }
    return best;
}

std::vector<ClusterRow> cluster_rows(const ClusterMap& clusters) {
    std::vector<ClusterRow> rows;
    for (std::size_t c = 0; c < clusters.size(); ++c) {
        // Cluster numbers are 0-based and written as strings, and members are joined with ", ".
        rows.push_back({std::to_string(c), join(clusters[c], ", ")});
    }
    return rows;
}

std::string clusters_file_name(const std::tm& local_time) {
    char name[64];
    // The name holds the time as hours, minutes and seconds, then month, day and four-digit year,
    // and fits easily in the 64-byte buffer.
    std::strftime(name, sizeof name, "Varnelo_Clusters_%H%M%S_%m%d%Y.csv", &local_time);
    return name;
}

void write_clusters_csv(const std::filesystem::path& file, const std::vector<ClusterRow>& rows) {
    // The table is the header first, then one row per cluster.
    write_file_atomically(file, format_csv(clusters_table(rows)));
}

bool prepend_to_clusters_csv(const std::filesystem::path& file,
                             const std::vector<ClusterRow>& rows) {
    const auto existing = parse_csv(read_file(file), file.string());
    // An empty file, or one whose first row is not exactly the clusters header, is left alone and
    // false is returned.
    if (existing.empty() || existing.front() != clusters_header) {
        return false;
    }
    auto table = clusters_table(rows);
    // New rows go first, followed by the old data rows without their header, so the file keeps a
    // single header.
    table.insert(table.end(), existing.begin() + 1, existing.end());
    write_file_atomically(file, format_csv(table));
    return true;
}

Clustering temp_clustering(const std::filesystem::path& file, std::optional<std::uint64_t> seed) {
    std::mt19937_64 random;
    if (seed) {
        random.seed(*seed);
    } else {
        std::random_device device;
        // Without a seed, two draws from std::random_device fill the high and low halves of the
        // 64-bit seed.
        random.seed((std::uint64_t{device()} << 32) | device());
    }
    return cluster_records(load_doc(file), random);
}

} // namespace varnelo
