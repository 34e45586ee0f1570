/*
 * Reads WordNet's plain-text database and answers lookups from it. The first call to pos_index
 * loads the index and exception files of all four parts of speech into hash maps that live for the
 * rest of the program. data_file loads the data files separately, only when a synset is first
 * read. morphy finds base forms from the exception lists or the suffix rules and checks them
 * against the index. synsets then reads each form's synsets by byte offset, and lemmatize_noun
 * picks the shortest noun base.
 */
#include "platform/nlp/WordNet.hpp"

#include "platform/Files.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Language_Data.hpp"
#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <unordered_map>

namespace varnelo::nlp {

namespace wordnet {

namespace {

// Marked transparent and paired with std::equal_to<> so StringMap::find accepts a std::string_view
// directly; without both, every lookup would first build a std::string key.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

// Indexed by int(Pos), so this order must follow the enum values: noun 0, verb 1, adjective 2,
// adverb 3.
const char* const file_suffix[] = {"noun", "verb", "adj", "adv"};

// The index and exception lists of one part of speech: enough to find base forms and synset
// offsets. The data file, needed only for lemma names, is read separately on first use.
struct PosIndex {
    // Lemma to its synset byte offsets in the data file, in the index line's order.
    StringMap<std::vector<std::uint32_t>> offsets;
    StringMap<std::vector<std::string>> exceptions;
};

std::filesystem::path database_file(const std::string& name) {
    return default_language_data().wordnet_dir / name;
}

// The first `limit` blank-separated fields of a line.
std::vector<std::string_view> split_blanks(std::string_view line,
                                           std::size_t limit = std::string_view::npos) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    // Runs of blanks act as one separator and leading or trailing blanks give no field, so "a  b
    // c" with limit 2 gives "a" and "b"; the views point into `line`.
    while (pos < line.size() && fields.size() < limit) {
        const auto start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) {
            break;
        }
        auto end = line.find(' ', start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        fields.push_back(line.substr(start, end - start));
        pos = end;
    }
    return fields;
}

// A final newline adds no empty last line, but "a\n\nb" passes an empty middle line; the views
// point into content.
template <typename Each> void for_each_line(const std::string& content, Each each) {
    std::size_t pos = 0;
    while (pos < content.size()) {
        auto end = content.find('\n', pos);
        if (end == std::string::npos) {
            end = content.size();
        }
        each(std::string_view(content).substr(pos, end - pos));
        pos = end + 1;
    }
}

// from_chars must consume the whole field, so an empty field, "12x" or a value beyond 32 bits
// throws naming the file rather than yielding part of a number.
std::uint32_t parse_number(std::string_view field, const std::filesystem::path& file, int base) {
    std::uint32_t value = 0;
    const auto [end, error] =
        std::from_chars(field.data(), field.data() + field.size(), value, base);
    if (error != std::errc() || end != field.data() + field.size()) {
        throw std::runtime_error("WordNet file " + file.string() + ": expected a number, found \"" +
                                 std::string(field) + "\"");
    }
    return value;
}

PosIndex load_index(Pos pos) {
    PosIndex index;
    const auto index_file = database_file(std::string("index.") + file_suffix[int(pos)]);
    for_each_line(read_file(index_file), [&](std::string_view line) {
        // The licence at the top of every file is indented by two blanks.
        if (line.empty() || line[0] == ' ') {
            return;
        }
        // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt offset...
        const auto fields = split_blanks(line);
        if (fields.size() < 4) {
            throw std::runtime_error("WordNet file " + index_file.string() + ": malformed line \"" +
                                     std::string(line) + "\"");
        }
        const auto synset_count = parse_number(fields[2], index_file, 10);
        const auto pointer_count = parse_number(fields[3], index_file, 10);
        // Fields 0 to 3 are fixed, then pointer_count pointer symbols, then the two sense counts;
        // with pointer_count 3 the offsets start at field 9.
        const std::size_t first_offset = 4 + pointer_count + 2;
        if (fields.size() < first_offset + synset_count) {
            throw std::runtime_error("WordNet file " + index_file.string() +
                                     ": too few synset offsets in \"" + std::string(line) + "\"");
        }
        // operator[] creates the entry, so a lemma listed twice has its offsets appended to one
        // list.
        auto& offsets = index.offsets[std::string(fields[0])];
        for (std::size_t i = 0; i < synset_count; ++i) {
            offsets.push_back(parse_number(fields[first_offset + i], index_file, 10));
        }
    });
    const auto exception_file = database_file(std::string(file_suffix[int(pos)]) + ".exc");
    for_each_line(read_file(exception_file), [&](std::string_view line) {
        const auto fields = split_blanks(line);
        if (fields.size() < 2) {
            return;
        }
        auto& bases = index.exceptions[std::string(fields[0])];
        for (std::size_t i = 1; i < fields.size(); ++i) {
            bases.emplace_back(fields[i]);
        }
    });
    return index;
}

// Loaded once, on first use, for every thread: the files never change while the program runs.
const PosIndex& pos_index(Pos pos) {
    // A function-local static is initialised once even with concurrent callers, and asking for any
    // part of speech loads all four; if a load throws, the next call tries again.
    static const auto all = [] {
        std::vector<PosIndex> indexes;
        for (const Pos p : all_pos) {
            indexes.push_back(load_index(p));
        }
        return indexes;
    }();
    return all[int(pos)];
}

// Holds the whole data file in memory, so a synset offset is a byte position in content.
struct DataFile {
    std::filesystem::path path;
    std::string content;
};

const DataFile& data_file(Pos pos) {
    static const auto all = [] {
        std::vector<DataFile> files;
        for (const Pos p : all_pos) {
            auto path = database_file(std::string("data.") + file_suffix[int(p)]);
            auto content = read_file(path);
            files.push_back({std::move(path), std::move(content)});
        }
        return files;
    }();
    return all[int(pos)];
}

struct Detachment {
    std::string_view suffix;
    std::string_view ending;
};

// Suffix rules per part of speech, tried in this order; several can match one word, and adverbs
// have none, so an adverb yields only itself or its exceptions.
const std::vector<Detachment>& detachments(Pos pos) {
    static const std::vector<Detachment> rules[] = {
        {{"s", ""},
         {"ses", "s"},
         {"ves", "f"},
         {"xes", "x"},
         {"zes", "z"},
         {"ches", "ch"},
         {"shes", "sh"},
         {"men", "man"},
         {"ies", "y"}},
        {{"s", ""},
         {"ies", "y"},
         {"es", "e"},
         {"es", ""},
         {"ed", "e"},
         {"ed", ""},
         {"ing", "e"},
         {"ing", ""}},
        {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}},
        {},
    };
    return rules[int(pos)];
}

Synset read_synset(Pos pos, std::uint32_t offset) {
    const auto& [file, content] = data_file(pos);
    const auto end = content.find('\n', offset);
    // The offset must start a complete line ending in a newline; a synset on an unterminated last
    // line is refused as well.
    if (offset >= content.size() || end == std::string::npos) {
        throw std::runtime_error("WordNet file " + file.string() + ": no synset at offset " +
                                 std::to_string(offset));
    }
    // offset lex_filenum ss_type w_cnt word lex_id [word lex_id...] p_cnt ... | gloss
    const std::string_view line = std::string_view(content).substr(offset, end - offset);
    const auto head = split_blanks(line, 4);
    if (head.size() < 4) {
        throw std::runtime_error("WordNet file " + file.string() + ": malformed synset at offset " +
                                 std::to_string(offset));
    }
    // The word count is parsed as hexadecimal, so "0a" means ten words.
    const auto word_count = parse_number(head[3], file, 16);
    // Splitting stops after the head and the word_count pairs of word and lex_id, so the names sit
    // at fields 4, 6, 8 and so on; with word_count 2, eight fields are split.
    const auto fields = split_blanks(line, 4 + 2 * word_count);
    Synset synset;
    synset.pos = head[2][0];
    for (std::size_t i = 0; i < word_count && 4 + 2 * i < fields.size(); ++i) {
        auto name = fields[4 + 2 * i];
        // Adjectives may carry a syntactic marker such as "(p)" that is not part of the name.
        if (const auto marker = name.find('('); marker != std::string_view::npos) {
            name = name.substr(0, marker);
        }
        synset.lemma_names.emplace_back(name);
    }
    return synset;
}

} // namespace

// Unknown words get a reference to a shared static empty list, so both outcomes can be returned by
// reference.
const std::vector<std::string>& exception_bases(std::string_view word, Pos pos) {
    static const std::vector<std::string> none;
    const auto& exceptions = pos_index(pos).exceptions;
    const auto found = exceptions.find(word);
    return found == exceptions.end() ? none : found->second;
}

bool in_index(std::string_view lemma, Pos pos) {
    const auto& offsets = pos_index(pos).offsets;
    return offsets.find(lemma) != offsets.end();
}

std::vector<std::string> morphy(std::string_view word, Pos pos) {
    const auto& index = pos_index(pos);
    std::vector<std::string> forms{std::string(word)};
    // An exception entry replaces the suffix rules entirely instead of adding to them.
    if (const auto exception = index.exceptions.find(word); exception != index.exceptions.end()) {
        forms.insert(forms.end(), exception->second.begin(), exception->second.end());
    } else {
        for (const auto& [suffix, ending] : detachments(pos)) {
            // The stem must keep at least one character, so the noun "s" yields no empty form;
            // "churches" gains "churche" from rule s and "church" from rule ches.
            if (word.size() > suffix.size() && word.ends_with(suffix)) {
                forms.push_back(std::string(word.substr(0, word.size() - suffix.size())) +
                                std::string(ending));
            }
        }
    }
    std::vector<std::string> known;
    for (auto& form : forms) {
        // Forms missing from the index are dropped and a duplicate keeps its first position: the
        // word first, then the exceptions or rule results in order.
        if (in_index(form, pos) && std::find(known.begin(), known.end(), form) == known.end()) {
            known.push_back(std::move(form));
        }
    }
    return known;
}

} // namespace wordnet

std::vector<Synset> synsets(std::string_view word) {
    // Lower case with underscores for blanks, the spelling that the index keys use.
    std::string lemma = to_lower(word);
    std::replace(lemma.begin(), lemma.end(), ' ', '_');
    std::vector<Synset> result;
    for (const auto pos : wordnet::all_pos) {
        // Offsets already read for this part of speech are skipped, since two forms can share a
        // synset.
        std::vector<std::uint32_t> seen;
        for (const auto& form : wordnet::morphy(lemma, pos)) {
            // morphy returns only forms present in the index, so this find always succeeds.
            for (const auto offset : wordnet::pos_index(pos).offsets.find(form)->second) {
                if (std::find(seen.begin(), seen.end(), offset) == seen.end()) {
                    seen.push_back(offset);
                    result.push_back(wordnet::read_synset(pos, offset));
                }
            }
        }
    }
    return result;
}

std::string lemmatize_noun(std::string_view word) {
    const auto forms = wordnet::morphy(word, wordnet::Pos::noun);
    if (forms.empty()) {
        return std::string(word);
    }
    // The shortest known form wins, and min_element keeps the first of equal sizes; unlike
    // synsets, the word is not lower-cased here.
    return *std::min_element(forms.begin(), forms.end(),
                             [](const auto& a, const auto& b) { return a.size() < b.size(); });
}

} // namespace varnelo::nlp
