#include "analysis/Substring_Counts.hpp"

#include <algorithm>

namespace varnelo {

namespace {

constexpr std::uint32_t root = 0;
constexpr std::uint32_t none = UINT32_MAX;
constexpr std::uint64_t no_key = UINT64_MAX;

std::uint64_t edge_key(std::uint32_t node, unsigned char byte) {
    return static_cast<std::uint64_t>(node) << 8 | byte;
}

std::size_t slot_of(std::uint64_t key, std::size_t mask) {
    // Fibonacci hashing spreads the consecutive keys of one node's children.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & mask;
}

} // namespace

std::uint32_t SubstringCounts::child(std::uint32_t node, unsigned char byte) const {
    const auto key = edge_key(node, byte);
    const auto mask = edges_.size() - 1;
    for (auto slot = slot_of(key, mask);; slot = (slot + 1) & mask) {
        if (edges_[slot].key == key) {
            return edges_[slot].child;
        }
        if (edges_[slot].key == no_key) {
            return none;
        }
    }
}

std::uint32_t SubstringCounts::add_child(std::uint32_t node, unsigned char byte) {
    if (2 * (edge_count_ + 1) > edges_.size()) {
        std::vector<Edge> old(std::max<std::size_t>(64, 2 * edges_.size()), Edge{no_key, none});
        old.swap(edges_);
        for (const auto& edge : old) {
            if (edge.key != no_key) {
                auto slot = slot_of(edge.key, edges_.size() - 1);
                while (edges_[slot].key != no_key) {
                    slot = (slot + 1) & (edges_.size() - 1);
                }
                edges_[slot] = edge;
            }
        }
    }
    const auto key = edge_key(node, byte);
    auto slot = slot_of(key, edges_.size() - 1);
    while (edges_[slot].key != no_key) {
        slot = (slot + 1) & (edges_.size() - 1);
    }
    const auto next = static_cast<std::uint32_t>(fail_.size());
    edges_[slot] = {key, next};
    ++edge_count_;
    fail_.push_back(root);
    return next;
}

SubstringCounts::SubstringCounts(const std::vector<std::string>& patterns)
    : edges_(64, Edge{no_key, none}), fail_(1, root) {
    // The trie of the patterns, keeping each node's parent, byte and depth.
    std::vector<std::uint32_t> parent(1, root);
    std::vector<unsigned char> byte_of(1, 0);
    std::vector<std::uint32_t> depth(1, 0);
    for (const auto& pattern : patterns) {
        std::uint32_t node = root;
        for (const char c : pattern) {
            const auto byte = static_cast<unsigned char>(c);
            auto next = child(node, byte);
            if (next == none) {
                next = add_child(node, byte);
                parent.push_back(node);
                byte_of.push_back(byte);
                depth.push_back(depth[node] + 1);
            }
            node = next;
        }
        pattern_nodes_.push_back(node);
    }
    by_depth_.resize(fail_.size());
    for (std::uint32_t node = 0; node < by_depth_.size(); ++node) {
        by_depth_[node] = node;
    }
    std::stable_sort(by_depth_.begin(), by_depth_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return depth[a] < depth[b]; });
    // Each node's failure link: the node of its longest proper suffix that is in the trie. The
    // links of shallower nodes are ready when a node is reached.
    for (const auto node : by_depth_) {
        if (depth[node] < 2) {
            continue; // the root and its children fail to the root
        }
        auto link = fail_[parent[node]];
        auto target = child(link, byte_of[node]);
        while (target == none && link != root) {
            link = fail_[link];
            target = child(link, byte_of[node]);
        }
        fail_[node] = target == none ? root : target;
    }
}

std::vector<std::size_t> SubstringCounts::count_in(const std::vector<std::string>& texts) const {
    // Every place of the texts ends one longest match; a pattern is counted wherever it is a
    // suffix of that match, so the counts flow down the failure links afterwards.
    std::vector<std::size_t> ending(fail_.size(), 0);
    for (const auto& text : texts) {
        std::uint32_t node = root;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            auto next = child(node, byte);
            while (next == none && node != root) {
                node = fail_[node];
                next = child(node, byte);
            }
            node = next == none ? root : next;
            ++ending[node];
        }
    }
    for (auto it = by_depth_.rbegin(); it != by_depth_.rend(); ++it) {
        if (*it != root) {
            ending[fail_[*it]] += ending[*it];
        }
    }
    std::vector<std::size_t> counts;
    for (const auto node : pattern_nodes_) {
        counts.push_back(node == root ? 0 : ending[node]);
    }
    return counts;
}

} // namespace varnelo
