#include "hierarchy/Tree_Creation.hpp"

#include "platform/Csv.hpp"
#include "platform/Files.hpp"

namespace varnelo {

namespace {

const std::vector<std::string> relations_heading{"Child", "Relation", "Parent"};

} // namespace

std::vector<RelationTriple> relation_rows(const Table& table) {
    std::vector<RelationTriple> relations;
    relations.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        const auto cell = [&row](std::size_t i) {
            return i < row.size() ? row[i].text : "";
        };
        relations.push_back({cell(0), cell(1), cell(2)});
    }
    return relations;
}

std::string relations_csv(const std::vector<RelationTriple>& relations) {
    std::vector<CsvRow> rows{relations_heading};
    rows.reserve(relations.size() + 1);
    for (const auto& r : relations) {
        rows.push_back({r.child, r.relation, r.parent});
    }
    return format_csv(rows);
}

std::string relations_file_name(const std::tm& local_time) {
    char name[64];
    const auto length =
        std::strftime(name, sizeof name, "Varnelo_Relations_%H%M%S_%m%d%Y.csv", &local_time);
    return std::string(name, length);
}

std::filesystem::path write_new_relations(const std::vector<RelationTriple>& selection,
                                          const std::filesystem::path& results,
                                          const std::tm& local_time) {
    std::filesystem::create_directories(results);
    const auto path = results / relations_file_name(local_time);
    write_file_atomically(path, relations_csv(selection));
    return path;
}

bool append_relations(const std::vector<RelationTriple>& selection,
                      const std::filesystem::path& file) {
    const Table existing = read_csv_table(file);
    if (existing.columns != relations_heading) {
        return false;
    }
    std::vector<RelationTriple> rows = selection;
    const auto old_rows = relation_rows(existing);
    rows.insert(rows.end(), old_rows.begin(), old_rows.end());
    write_file_atomically(file, relations_csv(rows));
    return true;
}

} // namespace varnelo
