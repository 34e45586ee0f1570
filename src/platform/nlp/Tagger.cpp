/*
 * Tags words with a perceptron whose weights are averaged over training, and trains, saves and
 * loads its model. Each token becomes a TokenView, then hashed features of its word, neighbours,
 * suffixes, shape and WordNet parts; the two tags already chosen to its left add four more hashes.
 * PerceptronTrainer learns weights per feature and tag over shuffled passes, then averages them
 * into the flat entries_ array, whose spans FeatureTable finds by hash. Frequent one-tag words
 * come from tag_dictionary_ and punctuation from punctuation_tag, bypassing the weights in both
 * training and tagging. save and load use one field order, and pos_tag loads a single model for
 * the run.
 */
#include "platform/nlp/Tagger.hpp"

#include "platform/Files.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Brown_Tags.hpp"
#include "platform/nlp/Language_Data.hpp"
#include "platform/nlp/WordNet.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>

namespace varnelo::nlp {

namespace {

// load rejects any file not starting with these exact bytes, so a change to the format needs a new
// string here.
constexpr std::string_view model_magic = "varnelo-tagger 1\n";

// What the features of one position need, worked out once per token.
struct TokenView {
    std::string word;  // as written
    std::string lower; // lower-cased, numbers folded
    std::string plain; // lower-cased only, for suffixes
    // Bit masks from wordnet_parts and shape_of; the edge marks keep 0 for both.
    std::uint8_t wordnet = 0;
    std::uint8_t shape = 0;
};

// Mixes each byte in by xor then multiply, then one more fixed 0xff byte; that closing byte makes
// chained hashes of ("ab", "c") and ("a", "bc") differ.
std::uint64_t fnv(std::uint64_t hash, std::string_view text) {
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 0x100000001b3ULL;
    }
    return (hash ^ 0xff) * 0x100000001b3ULL;
}

std::uint64_t feature(int template_id, std::string_view a, std::string_view b = {}) {
    // Seeding with the template number keeps templates apart: "ing" as the word feature 1 and as
    // the suffix feature 2 hash differently.
    return fnv(fnv(0xcbf29ce484222325ULL ^ std::uint64_t(template_id), a), b);
}

std::string_view suffix(std::string_view word, std::size_t n) {
    // The last n bytes, or the whole word when it has n or fewer: suffix("running", 3) is "ing",
    // suffix("go", 3) is "go".
    return word.size() > n ? word.substr(word.size() - n) : word;
}

// Numbers differ too much to learn one by one: they share a word feature by kind.
std::string fold(std::string_view word) {
    auto lower = lower_ascii(word);
    // Only a leading digit folds: "1999" becomes !YEAR, "42" and "3rd" become !DIGITS, while "a1"
    // stays as it is.
    if (!lower.empty() && std::isdigit((unsigned char)lower[0])) {
        const bool all_digits = std::all_of(lower.begin(), lower.end(),
                                            [](unsigned char c) { return std::isdigit(c); });
        return all_digits && lower.size() == 4 ? "!YEAR" : "!DIGITS";
    }
    return lower;
}

// Which parts of speech WordNet knows the word or one of its base forms as. Asked for every
// token, so the answers are kept; the vocabulary of a program run is bounded.
std::uint8_t wordnet_parts(const std::string& lower) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::uint8_t> known;
    {
        // The cache is checked under the lock but morphy runs outside it, so callers do not wait
        // on each other's WordNet lookups; two may compute the same word, and emplace keeps
        // whichever entry came first.
        std::lock_guard lock(mutex);
        if (const auto found = known.find(lower); found != known.end()) {
            return found->second;
        }
    }
    std::uint8_t mask = 0;
    // Words not starting with a letter, including folded numbers such as !DIGITS, get 0 without
    // asking WordNet.
    if (!lower.empty() && std::isalpha((unsigned char)lower[0])) {
        for (const auto pos : wordnet::all_pos) {
            if (!wordnet::morphy(lower, pos).empty()) {
                // One bit per part of speech, at the position of its enum value.
                mask |= std::uint8_t(1u << int(pos));
            }
        }
    }
    std::lock_guard lock(mutex);
    known.emplace(lower, mask);
    return mask;
}

std::uint8_t shape_of(std::string_view word, bool first) {
    bool upper = false, lower = false, digit = false, hyphen = false;
    for (const unsigned char c : word) {
        upper = upper || std::isupper(c);
        lower = lower || std::islower(c);
        digit = digit || std::isdigit(c);
        hyphen = hyphen || c == '-';
    }
    const bool initial_capital = !word.empty() && std::isupper((unsigned char)word[0]);
    // Bits: 1 initial capital, 2 letters all upper case, 4 a digit, 8 a hyphen, 16 first token of
    // the sentence, 32 no letters or digits. For "U.S." at sentence start: 1 + 2 + 16 = 19.
    return std::uint8_t(initial_capital | (upper && !lower) << 1 | digit << 2 | hyphen << 3 |
                        first << 4 | (!upper && !lower && !digit) << 5);
}

std::vector<TokenView> views(const std::vector<std::string>& tokens) {
    std::vector<TokenView> result;
    // Two start marks before and two end marks after the tokens let features read positions i-2 to
    // i+2 without bounds checks; sentence token k sits at index k+2.
    result.reserve(tokens.size() + 4);
    for (const char* edge : {"-START2-", "-START-"}) {
        result.push_back({edge, edge, edge, 0, 0});
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        TokenView view{tokens[i], fold(tokens[i]), lower_ascii(tokens[i]), 0,
                       shape_of(tokens[i], i == 0)};
        view.wordnet = wordnet_parts(view.lower);
        result.push_back(std::move(view));
    }
    for (const char* edge : {"-END-", "-END2-"}) {
        result.push_back({edge, edge, edge, 0, 0});
    }
    return result;
}

// fixed_count must equal the number of entries token_features builds; with_tags fills the four
// tag-dependent places after them.
constexpr std::size_t fixed_count = 22;
constexpr std::size_t feature_count = fixed_count + 4;
using Features = std::array<std::uint64_t, feature_count>;

// The features of one token that do not depend on the tags chosen before it; training works
// them out once for all its passes.
struct TokenFeatures {
    std::array<std::uint64_t, fixed_count> fixed;
    // Hashes of the word and of its shape, each still to be joined with the previous tag.
    std::uint64_t word_then_tag;
    std::uint64_t shape_then_tag;
};

// Token `i` is an index into `v`, past the two start marks.
TokenFeatures token_features(const std::vector<TokenView>& v, std::size_t i) {
    const auto& w = v[i];
    const std::string_view lower_word = w.plain;
    // The WordNet mask and the shape become one-character strings ('a' plus the mask) so they hash
    // like words.
    const std::string wordnet(1, char('a' + w.wordnet));
    const std::string shape(1, char('a' + w.shape));
    // Templates 7, 8, 9 and 22 need the previous tags and are added by with_tags; each other
    // number appears once here. For 9 and 22 the word and shape are hashed already, so feeding in
    // the previous tag later gives exactly feature(9, word, tag) and feature(22, shape, tag).
    return {{
                feature(0, "bias"),
                feature(1, w.lower),
                feature(2, suffix(lower_word, 3)),
                feature(3, suffix(lower_word, 2)),
                feature(4, suffix(lower_word, 1)),
                feature(5, suffix(lower_word, 4)),
                feature(6, std::string_view(w.word).substr(0, 1)),
                feature(10, v[i - 1].lower),
                feature(11, suffix(v[i - 1].plain, 3)),
                feature(12, v[i - 2].lower),
                feature(13, v[i + 1].lower),
                feature(14, suffix(v[i + 1].plain, 3)),
                feature(15, v[i + 2].lower),
                feature(16, shape),
                feature(17, wordnet),
                feature(18, wordnet, suffix(lower_word, 3)),
                feature(19, std::string(1, char('a' + v[i + 1].wordnet))),
                feature(20, v[i - 1].lower, w.lower),
                feature(21, w.lower, v[i + 1].lower),
                feature(23, w.word),
                feature(24, std::string(1, char('a' + v[i - 1].shape))),
                feature(25, std::string(1, char('a' + v[i + 1].shape))),
            },
            fnv(0xcbf29ce484222325ULL ^ 9, w.lower),
            fnv(0xcbf29ce484222325ULL ^ 22, shape)};
}

// All the features of a token, given the tags chosen for the two tokens before it.
Features with_tags(const TokenFeatures& token, std::string_view previous,
                   std::string_view previous2) {
    Features all;
    std::copy(token.fixed.begin(), token.fixed.end(), all.begin());
    // Template 7 is the previous tag, 8 the two previous tags as a pair; the last two join the
    // previous tag to the precomputed word and shape hashes.
    all[fixed_count] = feature(7, previous);
    all[fixed_count + 1] = feature(8, previous2, previous);
    all[fixed_count + 2] = fnv(token.word_then_tag, previous);
    all[fixed_count + 3] = fnv(token.shape_then_tag, previous);
    return all;
}

template <typename T> void put(std::string& out, T value) {
    // Raw bytes of the value in the machine's byte order; Reader::get copies the same bytes back.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void put_string(std::string& out, std::string_view text) {
    // A 32-bit length, then the bytes, with no terminator.
    put(out, std::uint32_t(text.size()));
    out.append(text);
}

class Reader {
public:
    Reader(const std::filesystem::path& file) : file_(file), content_(read_file(file)) {}

    template <typename T> T get() {
        T value;
        need(sizeof value);
        // memcpy rather than a cast, since pos_ need not be aligned for T.
        std::memcpy(&value, content_.data() + pos_, sizeof value);
        pos_ += sizeof value;
        return value;
    }
    std::string get_string() {
        const auto size = get<std::uint32_t>();
        // A length larger than what is left fails here instead of reading past the end.
        need(size);
        std::string text = content_.substr(pos_, size);
        pos_ += size;
        return text;
    }
    void expect(std::string_view text) {
        need(text.size());
        if (std::string_view(content_).substr(pos_, text.size()) != text) {
            fail("not a tagger model of this version");
        }
        pos_ += text.size();
    }
    bool at_end() const { return pos_ == content_.size(); }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error("Tagger model " + file_.string() + ": " + what +
                                 "; rebuild the project to make it again");
    }

private:
    void need(std::size_t size) const {
        // Subtracting from the size avoids overflow in pos_ + size; pos_ never passes the size,
        // because every advance is checked first.
        if (content_.size() - pos_ < size) {
            fail("file ends too early");
        }
    }
    std::filesystem::path file_;
    std::string content_;
    std::size_t pos_ = 0;
};

} // namespace

class PerceptronTrainer {
public:
    explicit PerceptronTrainer(TaggerModel& model) : model_(model) {}

    std::uint8_t predict(const Features& features) {
        // scores_ has 64 places, matching the cap of 64 tags that train enforces.
        std::fill(scores_.begin(), scores_.end(), 0.0);
        for (const auto f : features) {
            if (const auto found = weights_.find(f); found != weights_.end()) {
                for (const auto& w : found->second) {
                    scores_[w.tag] += w.weight;
                }
            }
        }
        return best(scores_, model_.tags_.size());
    }

    void update(std::uint8_t truth, std::uint8_t guess, const Features& features) {
        // Correct guesses count as instances too, so a weight that stays unchanged through them
        // gains weight in the average.
        ++instances_;
        if (truth == guess) {
            return;
        }
        // A wrong guess moves each active feature by +1 for the true tag and -1 for the guessed
        // one.
        for (const auto f : features) {
            auto& list = weights_[f];
            change(list, truth, 1.0f);
            change(list, guess, -1.0f);
        }
    }

    // Averages every weight over all the instances seen, which keeps the model from
    // following the last sentences it saw.
    void finish() {
        std::vector<std::pair<std::uint64_t, TaggerModel::Span>> features;
        for (auto& [f, list] : weights_) {
            const auto begin = std::uint32_t(model_.entries_.size());
            for (const auto& w : list) {
                // Adds the stretch since the last change at the current weight. A weight set to 1
                // at instance 10 and never changed again, with 100 instances in all, averages 90 /
                // 100 = 0.9.
                const double total = w.total + double(instances_ - w.stamp) * w.weight;
                // instances_ is positive here, since update counts an instance before any weight
                // exists.
                const auto average = float(total / double(instances_));
                // Weights that average to exactly 0 are dropped, and a feature left with none gets
                // no span.
                if (average != 0) {
                    model_.entries_.push_back({w.tag, average});
                }
            }
            const auto count = std::uint32_t(model_.entries_.size()) - begin;
            if (count > 0) {
                features.emplace_back(f, TaggerModel::Span{begin, count});
            }
        }
        // Entries of one feature are contiguous in entries_, so begin and count are enough to find
        // them.
        model_.features_ = TaggerModel::FeatureTable(features);
    }

    static std::uint8_t best(const std::array<double, 64>& scores, std::size_t tag_count) {
        std::size_t best = 0;
        // Starting at 0 and moving on >=, an all-zero score row picks tag_count - 1.
        for (std::size_t t = 1; t < tag_count; ++t) {
            // Ties go to the later tag, so an untrained model is still deterministic.
            if (scores[t] >= scores[best]) {
                best = t;
            }
        }
        return std::uint8_t(best);
    }

private:
    // total accumulates weight times the instances it was held; stamp is the instance count at the
    // last change, so the pending stretch can be added later.
    struct Weight {
        std::uint8_t tag;
        float weight = 0;
        double total = 0;
        std::int64_t stamp = 0;
    };

    void change(std::vector<Weight>& list, std::uint8_t tag, float by) {
        auto it =
            std::find_if(list.begin(), list.end(), [&](const Weight& w) { return w.tag == tag; });
        if (it == list.end()) {
            list.push_back({tag, 0, 0, instances_});
            it = list.end() - 1;
        }
        // Settles the stretch at the old weight before changing it; without this the new weight
        // would be credited for instances it did not have.
        it->total += double(instances_ - it->stamp) * it->weight;
        it->stamp = instances_;
        it->weight += by;
    }

    TaggerModel& model_;
    std::unordered_map<std::uint64_t, std::vector<Weight>> weights_;
    std::array<double, 64> scores_{};
    std::int64_t instances_ = 0;
};

TaggerModel::FeatureTable::FeatureTable(
    const std::vector<std::pair<std::uint64_t, Span>>& features) {
    std::size_t size = 16;
    // The size is a power of two, at least 16 and at least twice the feature count, so the mask
    // picks a slot and at least half the slots stay free, which ends every probe. 100 features
    // give 256 slots.
    while (size < 2 * features.size()) {
        size *= 2;
    }
    slots_.resize(size);
    mask_ = size - 1;
    for (const auto& [feature, span] : features) {
        // Setting the lowest bit keeps a key from ever being 0, the free-slot mark; a repeated
        // feature overwrites its own slot.
        const auto key = feature | 1;
        auto at = key & mask_;
        while (slots_[at].key != 0 && slots_[at].key != key) {
            at = (at + 1) & mask_;
        }
        slots_[at] = {key, span};
    }
}

const TaggerModel::Span* TaggerModel::FeatureTable::find(std::uint64_t feature) const {
    const auto key = feature | 1;
    // Linear probing from the hash's low bits; an empty table of 16 free slots answers nullptr at
    // the first probe.
    for (auto at = key & mask_;; at = (at + 1) & mask_) {
        if (slots_[at].key == key) {
            return &slots_[at].span;
        }
        if (slots_[at].key == 0) {
            return nullptr;
        }
    }
}

std::vector<std::pair<std::uint64_t, TaggerModel::Span>> TaggerModel::FeatureTable::sorted() const {
    std::vector<std::pair<std::uint64_t, Span>> features;
    for (const auto& slot : slots_) {
        if (slot.key != 0) {
            // The keys already have their lowest bit set, so load setting it again gives the same
            // keys.
            features.emplace_back(slot.key, slot.span);
        }
    }
    std::sort(features.begin(), features.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return features;
}

TaggerModel TaggerModel::train(const std::vector<std::vector<TaggedToken>>& sentences, int passes) {
    TaggerModel model;
    std::unordered_map<std::string, std::uint8_t> tag_index;
    std::unordered_map<std::string, std::unordered_map<std::uint8_t, int>> counts;
    for (const auto& sentence : sentences) {
        for (const auto& [word, tag] : sentence) {
            // Tags are numbered in the order they first appear in the corpus.
            auto [it, added] = tag_index.emplace(tag, std::uint8_t(model.tags_.size()));
            if (added) {
                model.tags_.push_back(tag);
                if (model.tags_.size() > 64) {
                    throw std::runtime_error("Tagger training: more than 64 distinct tags");
                }
            }
            ++counts[word][it->second];
        }
    }
    for (const auto& [word, tags] : counts) {
        int total = 0;
        std::pair<std::uint8_t, int> most{0, 0};
        for (const auto& [tag, count] : tags) {
            total += count;
            if (count > most.second) {
                most = {tag, count};
            }
        }
        // A word enters the dictionary if it is seen at least 20 times and one tag covers at least
        // 97% of them: 98 of 100 qualifies, 96 of 100 does not.
        if (total >= 20 && double(most.second) / total >= 0.97) {
            model.tag_dictionary_.emplace(word, most.first);
        }
    }
    // Informal text writes some words in lower case that edited text hardly ever does ("i").
    const auto total_of = [&](const std::string& word) {
        int total = 0;
        if (const auto found = counts.find(word); found != counts.end()) {
            for (const auto& [tag, count] : found->second) {
                total += count;
            }
        }
        return total;
    };
    std::vector<std::pair<std::string, std::uint8_t>> lower_forms;
    for (const auto& [word, tag] : model.tag_dictionary_) {
        const auto lower = lower_ascii(word);
        // A capitalised dictionary word lends its tag to its lower-case form when that form is
        // under 1% as frequent: "I" seen 1000 times and "i" 5 times gives 5 * 100 = 500 < 1000.
        if (lower != word && total_of(lower) * 100 < total_of(word)) {
            lower_forms.emplace_back(lower, tag);
        }
    }
    // The forms are gathered first and inserted afterwards, since inserting while iterating the
    // map could rehash it; insert leaves entries already present unchanged.
    model.tag_dictionary_.insert(lower_forms.begin(), lower_forms.end());

    std::vector<TokenFeatures> fixed;
    std::vector<std::size_t> first_token;
    for (const auto& sentence : sentences) {
        // first_token[s] is where sentence s's precomputed features start in fixed, so the
        // shuffled passes find them without recomputing.
        first_token.push_back(fixed.size());
        std::vector<std::string> words;
        for (const auto& token : sentence) {
            words.push_back(token.first);
        }
        const auto v = views(words);
        for (std::size_t i = 0; i < words.size(); ++i) {
            fixed.push_back(token_features(v, i + 2));
        }
    }

    std::vector<std::size_t> order(sentences.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::mt19937 random(20240501);
    PerceptronTrainer trainer(model);
    for (int pass = 0; pass < passes; ++pass) {
        // Fisher-Yates over mt19937 itself: its output is fixed by the standard, unlike
        // std::shuffle's use of it.
        for (std::size_t i = order.size(); i > 1; --i) {
            std::swap(order[i - 1], order[random() % i]);
        }
        for (const auto index : order) {
            const auto& sentence = sentences[index];
            const auto* token = &fixed[first_token[index]];
            std::string previous = "-START-", previous2 = "-START2-";
            for (std::size_t i = 0; i < sentence.size(); ++i, ++token) {
                const auto truth = tag_index.at(sentence[i].second);
                std::uint8_t guess;
                if (const auto known = model.tag_dictionary_.find(sentence[i].first);
                    known != model.tag_dictionary_.end()) {
                    // Dictionary words take their tag without training, as tag() does, so the
                    // weights never learn them.
                    guess = known->second;
                } else if (!punctuation_tag(sentence[i].first).empty()) {
                    // Punctuation counts as tagged correctly and trains nothing.
                    guess = truth;
                } else {
                    const auto features = with_tags(*token, previous, previous2);
                    guess = trainer.predict(features);
                    trainer.update(truth, guess, features);
                }
                previous2 = std::move(previous);
                // The history is the guessed tag, not the true one, so training sees the same kind
                // of context as greedy tagging.
                previous = model.tags_[guess];
            }
        }
    }
    trainer.finish();
    return model;
}

std::vector<TaggedToken> TaggerModel::tag(const std::vector<std::string>& original) const {
    // Edited text, which the model learnt from, writes the apostrophe plainly.
    std::vector<std::string> tokens;
    tokens.reserve(original.size());
    for (const auto& token : original) {
        auto& plain = tokens.emplace_back(token);
        // U+2019 is three bytes in UTF-8, each replaced by one ASCII apostrophe; the search
        // resumes at the replacement.
        for (auto at = plain.find("\u2019"); at != std::string::npos;
             at = plain.find("\u2019", at)) {
            plain.replace(at, 3, "'");
        }
    }
    // Features come from the converted tokens, but the output pairs each tag with the token as
    // given.
    const auto v = views(tokens);
    std::vector<TaggedToken> tagged;
    tagged.reserve(tokens.size());
    std::string previous = "-START-", previous2 = "-START2-";
    std::array<double, 64> scores{};
    bool quote_open = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Punctuation is tagged by what it is. A plain double quote, left as it was by
        // tokenised input, opens or closes by turns.
        if (tokens[i] == "\"") {
            quote_open = !quote_open;
        }
        // The first bare quote gives ``, the next '', and so on; other tokens take
        // punctuation_tag's answer, an empty one meaning they are not punctuation.
        auto fixed = tokens[i] == "\"" ? (quote_open ? "``" : "''") : punctuation_tag(tokens[i]);
        if (!fixed.empty()) {
            previous2 = std::move(previous);
            previous = fixed;
            tagged.emplace_back(original[i], std::move(fixed));
            continue;
        }
        std::uint8_t chosen;
        if (const auto known = tag_dictionary_.find(tokens[i]); known != tag_dictionary_.end()) {
            chosen = known->second;
        } else {
            std::fill(scores.begin(), scores.end(), 0.0);
            // Features absent from the table add nothing; a word with no known features scores 0
            // everywhere and gets the last tag.
            for (const auto f : with_tags(token_features(v, i + 2), previous, previous2)) {
                if (const auto* span = features_.find(f)) {
                    for (std::uint32_t e = 0; e < span->count; ++e) {
                        const auto& entry = entries_[span->begin + e];
                        scores[entry.tag] += entry.weight;
                    }
                }
            }
            chosen = PerceptronTrainer::best(scores, tags_.size());
        }
        tagged.emplace_back(original[i], tags_[chosen]);
        previous2 = std::move(previous);
        previous = tags_[chosen];
    }
    return tagged;
}

void TaggerModel::save(const std::filesystem::path& file) const {
    // Layout: this magic string; the tag count and tags; the dictionary size and its word and
    // tag-number pairs; the feature count and, per feature, its hash, a one-byte entry count and
    // that many tag-number and float weight pairs.
    std::string out(model_magic);
    put(out, std::uint32_t(tags_.size()));
    for (const auto& tag : tags_) {
        put_string(out, tag);
    }
    // Sorted, so the same training gives byte-identical files.
    std::vector<std::pair<std::string, std::uint8_t>> dictionary(tag_dictionary_.begin(),
                                                                 tag_dictionary_.end());
    std::sort(dictionary.begin(), dictionary.end());
    put(out, std::uint32_t(dictionary.size()));
    for (const auto& [word, tag] : dictionary) {
        put_string(out, word);
        put(out, tag);
    }
    const auto features = features_.sorted();
    put(out, std::uint32_t(features.size()));
    for (const auto& [f, span] : features) {
        put(out, f);
        // One byte suffices, since a feature holds at most one entry per tag and there are at most
        // 64 tags.
        put(out, std::uint8_t(span.count));
        for (std::uint32_t e = 0; e < span.count; ++e) {
            put(out, entries_[span.begin + e].tag);
            put(out, entries_[span.begin + e].weight);
        }
    }
    write_file_atomically(file, out);
}

TaggerModel TaggerModel::load(const std::filesystem::path& file) {
    Reader in(file);
    in.expect(model_magic);
    TaggerModel model;
    const auto tag_count = in.get<std::uint32_t>();
    // A file with 0 or more than 64 tags is refused: the score arrays hold 64 tags and tag() needs
    // at least one.
    if (tag_count == 0 || tag_count > 64) {
        in.fail("bad tag count " + std::to_string(tag_count));
    }
    for (std::uint32_t i = 0; i < tag_count; ++i) {
        model.tags_.push_back(in.get_string());
    }
    // Every tag number read is checked against the tag count, so tag() never indexes past tags_ or
    // the score array.
    const auto check_tag = [&](std::uint8_t tag) {
        if (tag >= tag_count) {
            in.fail("tag number " + std::to_string(tag) + " out of range");
        }
        return tag;
    };
    const auto dictionary_size = in.get<std::uint32_t>();
    for (std::uint32_t i = 0; i < dictionary_size; ++i) {
        auto word = in.get_string();
        // A repeated word keeps its first tag, since emplace does not replace.
        model.tag_dictionary_.emplace(std::move(word), check_tag(in.get<std::uint8_t>()));
    }
    const auto feature_total = in.get<std::uint32_t>();
    std::vector<std::pair<std::uint64_t, Span>> features;
    features.reserve(feature_total);
    for (std::uint32_t i = 0; i < feature_total; ++i) {
        const auto f = in.get<std::uint64_t>();
        const auto count = in.get<std::uint8_t>();
        features.emplace_back(f, Span{std::uint32_t(model.entries_.size()), count});
        for (std::uint8_t e = 0; e < count; ++e) {
            const auto tag = check_tag(in.get<std::uint8_t>());
            model.entries_.push_back({tag, in.get<float>()});
        }
    }
    // Bytes left after the last feature mean the file does not follow this layout.
    if (!in.at_end()) {
        in.fail("unexpected data after the weights");
    }
    model.features_ = FeatureTable(features);
    return model;
}

} // namespace varnelo::nlp

namespace varnelo::nlp {

std::vector<TaggedToken> pos_tag(const std::vector<std::string>& tokens) {
    // Read once for the whole run; tagging only reads it.
    static const TaggerModel model = [] {
        const auto data = default_language_data();
        if (!std::filesystem::is_regular_file(data.tagger_model)) {
            // missing_language_data checks the tagger model first, so with the model absent its
            // first message is about the model.
            throw std::runtime_error(missing_language_data(data).front());
        }
        return TaggerModel::load(data.tagger_model);
    }();
    return model.tag(tokens);
}

} // namespace varnelo::nlp
