#pragma once

// The part-of-speech tagger: a greedy averaged perceptron over Penn Treebank tags. Trained at
// build time on the Brown corpus (Train_Tagger.cpp); the model file is a build product.

#include "platform/nlp/Nlp.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace varnelo::nlp {

class TaggerModel {
public:
    // Reads a model file written by `save`; the error names the file and what is wrong.
    static TaggerModel load(const std::filesystem::path& file);
    void save(const std::filesystem::path& file) const;

    // Trains on `sentences` in `passes` passes over a shuffle with a fixed seed, so the same
    // corpus always gives the same model.
    static TaggerModel train(const std::vector<std::vector<TaggedToken>>& sentences, int passes);

    std::vector<TaggedToken> tag(const std::vector<std::string>& tokens) const;

private:
    struct Entry {
        std::uint8_t tag;
        float weight;
    };
    struct Span {
        std::uint32_t begin;
        std::uint32_t count;
    };
    friend class PerceptronTrainer;

    // Open addressing over the feature hashes: one probe into one array usually finds a
    // feature, which is most of what tagging costs. The hashes are well mixed already, so
    // their low bits pick the slot.
    class FeatureTable {
    public:
        explicit FeatureTable(const std::vector<std::pair<std::uint64_t, Span>>& features = {});
        const Span* find(std::uint64_t feature) const;
        // Every feature, by ascending hash.
        std::vector<std::pair<std::uint64_t, Span>> sorted() const;

    private:
        struct Slot {
            std::uint64_t key = 0; // the hash with its lowest bit set; 0 marks a free slot
            Span span{};
        };
        std::vector<Slot> slots_;
        std::size_t mask_ = 0;
    };

    std::vector<std::string> tags_;
    // Frequent words that always had the same tag skip the model.
    std::unordered_map<std::string, std::uint8_t> tag_dictionary_;
    FeatureTable features_;
    std::vector<Entry> entries_;
};

} // namespace varnelo::nlp
