// Accuracy and speed of the part-of-speech tagger: Brown's held-out tenth (the domain it was
// trained on), the UD English-EWT test split (web text, never trained or tuned on) and tokens
// per second; also the speed of the tokenizer and of WordNet look-ups. Accuracies are reported
// as counters of a single run.

#include "analysis/Pos_Grouping.hpp"
#include "platform/Files.hpp"
#include "platform/nlp/Brown_Tags.hpp"
#include "platform/nlp/Nlp.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sstream>

namespace varnelo::nlp {
namespace {

const std::filesystem::path corpus = VARNELO_CORPUS_DIR "/package";
const std::filesystem::path ewt = VARNELO_SHARED "/nlp-eval";

struct Sentence {
    std::vector<std::string> words;
    std::vector<std::string> tags;
};

std::vector<Sentence> brown_held_out() {
    std::vector<Sentence> sentences;
    for (const auto& tagged : read_brown_split(corpus, true)) {
        Sentence s;
        for (const auto& [word, tag] : tagged) {
            s.words.push_back(word);
            s.tags.push_back(tag);
        }
        sentences.push_back(std::move(s));
    }
    return sentences;
}

// Tokens (column 2) and Penn tags (column 5) of a CoNLL-U file; word ranges of contractions and
// empty nodes are skipped. EWT tags prepositional "to" IN where the Penn Treebank always has TO.
std::vector<Sentence> read_conllu(const std::filesystem::path& file) {
    std::istringstream in(read_file(file));
    std::vector<Sentence> sentences(1);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            if (!sentences.back().words.empty()) {
                sentences.emplace_back();
            }
            continue;
        }
        if (line[0] == '#') {
            continue;
        }
        std::vector<std::string> columns;
        std::istringstream fields(line);
        for (std::string column; std::getline(fields, column, '\t');) {
            columns.push_back(column);
        }
        if (columns.size() < 5 || columns[0].find_first_of("-.") != std::string::npos) {
            continue;
        }
        const auto& word = columns[1];
        const bool to = word == "to" || word == "To" || word == "TO";
        sentences.back().words.push_back(word);
        sentences.back().tags.push_back(to && columns[4] == "IN" ? "TO" : columns[4]);
    }
    if (sentences.back().words.empty()) {
        sentences.pop_back();
    }
    return sentences;
}

void measure(benchmark::State& state, const std::vector<Sentence>& sentences) {
    static const std::vector<std::string> outside_penn{"ADD", "NFP", "GW", "AFX", "HYPH", "XX"};
    double tokens = 0, correct = 0, grouped = 0;
    for (auto _ : state) {
        tokens = correct = grouped = 0;
        for (const auto& sentence : sentences) {
            const auto tagged = pos_tag(sentence.words);
            for (std::size_t i = 0; i < tagged.size(); ++i) {
                const auto& gold = sentence.tags[i];
                if (std::find(outside_penn.begin(), outside_penn.end(), gold) !=
                    outside_penn.end()) {
                    continue;
                }
                ++tokens;
                correct += tagged[i].second == gold;
                // Tags outside the eleven groups count as one more group.
                grouped += pos_group_of_tag(tagged[i].second) == pos_group_of_tag(gold);
            }
        }
    }
    state.counters["tokens"] = tokens;
    state.counters["full_tag_%"] = 100 * correct / tokens;
    state.counters["group_%"] = 100 * grouped / tokens;
}

void BrownHeldOut(benchmark::State& state) {
    measure(state, brown_held_out());
}

void EwtFile(benchmark::State& state, const char* name) {
    if (!std::filesystem::exists(ewt / name)) {
        state.SkipWithError("EWT evaluation data not found beside the clone (../shared/nlp-eval)");
        return;
    }
    measure(state, read_conllu(ewt / name));
}
void EwtTest(benchmark::State& state) {
    EwtFile(state, "en_ewt-ud-test.conllu");
}
void EwtDev(benchmark::State& state) {
    EwtFile(state, "en_ewt-ud-dev.conllu");
}

void TaggingSpeed(benchmark::State& state) {
    const auto sentences = brown_held_out();
    pos_tag({"warm", "up"});
    std::int64_t tokens = 0;
    for (auto _ : state) {
        for (const auto& sentence : sentences) {
            benchmark::DoNotOptimize(pos_tag(sentence.words));
            tokens += std::int64_t(sentence.words.size());
        }
    }
    state.SetItemsProcessed(tokens);
}

void TokenizingSpeed(benchmark::State& state) {
    std::string text;
    for (const auto& sentence : brown_held_out()) {
        for (const auto& word : sentence.words) {
            text += word + ' ';
        }
        text += '\n';
    }
    std::int64_t tokens = 0;
    for (auto _ : state) {
        const auto words = word_tokenize(text);
        tokens += std::int64_t(words.size());
    }
    state.SetItemsProcessed(tokens);
}

// WordNet look-ups as the partial matching makes them: every word of a text, through its base
// forms. The first call also reads the database.
void WordNetLookups(benchmark::State& state) {
    const auto sentences = brown_held_out();
    synsets("warm");
    std::int64_t words = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < sentences.size(); i += 10) {
            for (const auto& word : sentences[i].words) {
                benchmark::DoNotOptimize(synsets(word));
                benchmark::DoNotOptimize(lemmatize_noun(word));
                ++words;
            }
        }
    }
    state.SetItemsProcessed(words);
}

BENCHMARK(BrownHeldOut)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(EwtTest)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(EwtDev)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(TaggingSpeed)->Unit(benchmark::kSecond)->MinTime(3);
BENCHMARK(TokenizingSpeed)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(WordNetLookups)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
} // namespace varnelo::nlp

BENCHMARK_MAIN();
