#pragma once

#include "query/Rdf_Term.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace varnelo::sparql {

// Dictionary-encoded term; 0 stands for "no term" (an unbound variable, a wildcard).
using Id = std::uint32_t;

class Dictionary {
public:
    // Ids above this are left to the terms a query computes (eval::Context).
    static constexpr std::size_t max_size = std::size_t(1) << 31;

    Dictionary() : terms_(1) {}
    Id intern(const rdf::Term& term);
    // 0 when the term was never interned (so nothing in the store can match it).
    Id find(const rdf::Term& term) const;
    const rdf::Term& term(Id id) const { return terms_[id]; }
    std::size_t size() const { return terms_.size(); }

private:
    std::vector<rdf::Term> terms_;
    std::unordered_map<rdf::Term, Id, rdf::TermHash> ids_;
};

// One graph held three times over, so every pattern of bound and unbound positions is a range
// scan of one index.
class Graph {
public:
    using Key = std::array<Id, 3>;

    bool insert(Id s, Id p, Id o);
    bool erase(Id s, Id p, Id o);
    void clear();
    std::size_t size() const { return spo_.size(); }
    bool empty() const { return spo_.empty(); }
    bool contains(Id s, Id p, Id o) const { return spo_.count({s, p, o}) > 0; }

    // Calls f(s, p, o) for every triple matching; 0 is a wildcard. f returns false to stop.
    template <class F> void match(Id s, Id p, Id o, F&& f) const {
        if (s && p && o) {
            if (contains(s, p, o)) {
                f(s, p, o);
            }
        } else if (s && p) {
            scan(spo_, {s, p}, 2, [&](const Key& k) { return f(k[0], k[1], k[2]); });
        } else if (s && o) {
            scan(osp_, {o, s}, 2, [&](const Key& k) { return f(k[1], k[2], k[0]); });
        } else if (s) {
            scan(spo_, {s}, 1, [&](const Key& k) { return f(k[0], k[1], k[2]); });
        } else if (p && o) {
            scan(pos_, {p, o}, 2, [&](const Key& k) { return f(k[2], k[0], k[1]); });
        } else if (p) {
            scan(pos_, {p}, 1, [&](const Key& k) { return f(k[2], k[0], k[1]); });
        } else if (o) {
            scan(osp_, {o}, 1, [&](const Key& k) { return f(k[1], k[2], k[0]); });
        } else {
            for (const auto& k : spo_) {
                if (!f(k[0], k[1], k[2])) {
                    return;
                }
            }
        }
    }

    // Number of matches, counting no further than `cap`.
    std::size_t estimate(Id s, Id p, Id o, std::size_t cap) const;

private:
    template <class F> static void scan(const std::set<Key>& index, Key prefix, int bound, F&& f) {
        for (auto it = index.lower_bound(prefix); it != index.end(); ++it) {
            for (int i = 0; i < bound; ++i) {
                if ((*it)[i] != prefix[i]) {
                    return;
                }
            }
            if (!f(*it)) {
                return;
            }
        }
    }

    std::set<Key> spo_, pos_, osp_;
};

struct Store {
    Dictionary dict;
    Graph default_graph;
    std::map<Id, Graph> named; // keyed by the graph IRI's id

    Graph* graph(Id name) {
        auto it = named.find(name);
        return it == named.end() ? nullptr : &it->second;
    }
    const Graph* graph(Id name) const {
        auto it = named.find(name);
        return it == named.end() ? nullptr : &it->second;
    }
};

} // namespace varnelo::sparql
