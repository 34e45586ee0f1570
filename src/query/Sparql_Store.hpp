#pragma once

#include "query/Rdf_Term.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace varnelo::sparql {

// Dictionary-encoded term; 0 stands for "no term" (an unbound variable, a wildcard).
using Id = std::uint32_t;

class Dictionary {
public:
    // Ids above this are left to the terms a query computes (eval::Context).
    static constexpr std::size_t max_size = std::size_t(1) << 31;

    Dictionary() : terms_(1) {}
    Id intern(const rdf::TermView& term);
    // 0 when the term was never interned (so nothing in the store can match it).
    Id find(const rdf::TermView& term) const;
    const rdf::Term& term(Id id) const { return terms_[id]; }
    std::size_t size() const { return terms_.size(); }

private:
    // The slot holding `term`'s id, or the empty slot where it would go.
    std::size_t slot(const rdf::TermView& term) const;
    void grow();

    std::vector<rdf::Term> terms_;
    // Open addressing over ids (0 marks an empty slot), so each term is held once, in terms_.
    std::vector<Id> slots_;
};

// One graph held three times over, so every pattern of bound and unbound positions is a range
// scan of one index. Each index is a sorted array, built in one sort when triples come in bulk;
// single insertions and removals wait in small ordered sets beside it and are merged in once
// they grow, so an update costs a logarithm while a scan still sees one sorted sequence.
class Graph {
public:
    using Key = std::array<Id, 3>;

    bool insert(Id s, Id p, Id o);
    bool erase(Id s, Id p, Id o);
    // Adds many triples (subject, predicate, object; repeats allowed) at once.
    void insert_all(std::vector<Key> triples);
    void clear();
    std::size_t size() const { return spo_.sorted.size() - removed_.size() + spo_.added.size(); }
    bool empty() const { return size() == 0; }
    bool contains(Id s, Id p, Id o) const;

    // Calls f(s, p, o) for every triple matching; 0 is a wildcard. f returns false to stop.
    template <class F> void match(Id s, Id p, Id o, F&& f) const {
        const auto emit = [&](Id ms, Id mp, Id mo) {
            return (!removed_.empty() && removed_.contains({ms, mp, mo})) || f(ms, mp, mo);
        };
        if (s && p && o) {
            if (contains(s, p, o)) {
                f(s, p, o);
            }
        } else if (s && p) {
            scan(spo_, {s, p}, 2, [&](const Key& k) { return emit(k[0], k[1], k[2]); });
        } else if (s && o) {
            scan(osp_, {o, s}, 2, [&](const Key& k) { return emit(k[1], k[2], k[0]); });
        } else if (s) {
            scan(spo_, {s}, 1, [&](const Key& k) { return emit(k[0], k[1], k[2]); });
        } else if (p && o) {
            scan(pos_, {p, o}, 2, [&](const Key& k) { return emit(k[2], k[0], k[1]); });
        } else if (p) {
            scan(pos_, {p}, 1, [&](const Key& k) { return emit(k[2], k[0], k[1]); });
        } else if (o) {
            scan(osp_, {o}, 1, [&](const Key& k) { return emit(k[1], k[2], k[0]); });
        } else {
            scan(spo_, {}, 0, [&](const Key& k) { return emit(k[0], k[1], k[2]); });
        }
    }

    // Number of matches, counting no further than `cap`.
    std::size_t estimate(Id s, Id p, Id o, std::size_t cap) const;

private:
    // One order of the triples: `sorted` less what removed_ holds, plus `added` (never in
    // `sorted`).
    struct Index {
        std::vector<Key> sorted;
        std::set<Key> added;
    };

    // Calls f on every key of the index starting with the first `bound` ids of `prefix`, in
    // order, until f returns false.
    template <class F> static void scan(const Index& index, Key prefix, int bound, F&& f) {
        const auto in_range = [&](const Key& k) {
            for (int i = 0; i < bound; ++i) {
                if (k[i] != prefix[i]) {
                    return false;
                }
            }
            return true;
        };
        auto a = std::lower_bound(index.sorted.begin(), index.sorted.end(), prefix);
        const auto a_end = index.sorted.end();
        if (index.added.empty()) {
            for (; a != a_end && in_range(*a); ++a) {
                if (!f(*a)) {
                    return;
                }
            }
            return;
        }
        auto b = index.added.lower_bound(prefix);
        const auto b_end = index.added.end();
        for (;;) {
            const bool more_a = a != a_end && in_range(*a);
            const bool more_b = b != b_end && in_range(*b);
            if (!more_a && !more_b) {
                return;
            }
            const Key& k = more_a && (!more_b || *a < *b) ? *a++ : *b++;
            if (!f(k)) {
                return;
            }
        }
    }

    // Merges the waiting insertions and removals into the sorted arrays.
    void consolidate();

    Index spo_, pos_, osp_;
    std::set<Key> removed_; // subject, predicate, object; each one is in spo_.sorted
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
