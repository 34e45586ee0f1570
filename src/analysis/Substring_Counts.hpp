#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varnelo {

// Counts how often each of many strings occurs inside a set of texts in one pass over the texts
// (an Aho-Corasick automaton), where one search per string and text grows with their product.
class SubstringCounts {
public:
    explicit SubstringCounts(const std::vector<std::string>& patterns);

    // For each pattern, in the order given, its occurrences in all `texts` together; overlapping
    // occurrences count, an occurrence never spans two texts, and the empty pattern counts none.
    std::vector<std::size_t> count_in(const std::vector<std::string>& texts) const;

private:
    std::uint32_t child(std::uint32_t node, unsigned char byte) const;
    std::uint32_t add_child(std::uint32_t node, unsigned char byte);

    // The trie's edges in one open-addressed table: a node's children are looked up once per
    // byte of text, and a table of nodes with pointers would miss the cache twice as often.
    struct Edge {
        std::uint64_t key; // node << 8 | byte
        std::uint32_t child;
    };
    std::vector<Edge> edges_;
    std::size_t edge_count_ = 0;
    std::vector<std::uint32_t> fail_;
    std::vector<std::uint32_t> by_depth_; // every node, parents before children
    std::vector<std::uint32_t> pattern_nodes_;
};

} // namespace varnelo
