/*
 * Tests sparql::Graph, a store of triples of integer ids, and sparql::Dictionary, which gives each
 * RDF term an id. A randomized test drives the graph with bulk loads, single insertions, removals
 * and clears, and every 500 steps compares it with a std::set model. expected reproduces the order
 * the graph must report for each pattern. Other tests check that match stops when its callback
 * returns false, and that dictionary ids stay fixed as the dictionary grows.
 */
#include "query/Sparql_Store.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>

namespace {

using namespace varnelo;
using sparql::Graph;
using sparql::Id;
using Key = Graph::Key;

// Collects every triple match reports; returning true asks for the next one. An id of 0 leaves
// that position free, as expected also treats it.
std::vector<Key> matches(const Graph& g, Id s, Id p, Id o) {
    std::vector<Key> out;
    g.match(s, p, o, [&](Id ms, Id mp, Id mo) {
        out.push_back({ms, mp, mo});
        return true;
    });
    return out;
}

// What the graph must give: the matching triples in the order of the index that serves the
// pattern, as the ordered sets before it gave them.
std::vector<Key> expected(const std::set<Key>& model, Id s, Id p, Id o) {
    std::vector<Key> out;
    for (const auto& k : model) {
        if ((!s || k[0] == s) && (!p || k[1] == p) && (!o || k[2] == o)) {
            out.push_back(k);
        }
    }
    // by(a, b, c) compares two keys by positions a, then b, then c.
    const auto by = [](int a, int b, int c) {
        return [=](const Key& x, const Key& y) {
            return std::tie(x[a], x[b], x[c]) < std::tie(y[a], y[b], y[c]);
        };
    };
    // Bound p with free s comes in p, o, s order. Bound o without both s and p comes in o, s, p
    // order. Every other pattern keeps the set's s, p, o order; for example (0, 2, 0) sorts by p,
    // then o, then s.
    if (!s && p) {
        std::stable_sort(out.begin(), out.end(), by(1, 2, 0));
    } else if (o && !(s && p)) {
        std::stable_sort(out.begin(), out.end(), by(2, 0, 1));
    }
    return out;
}

// Bulk loads, single insertions and removals in a random mix, enough of them that the waiting
// changes are merged into the sorted arrays several times over, checked against an ordered set.
TEST(SparqlStore, GraphAgreesWithAnOrderedSetThroughBulkLoadsAndUpdates) {
    // The fixed seed makes every run the same. Ids from 1 to 40 never use 0, the wildcard, and so
    // few values make repeated keys and erasing present keys frequent.
    std::mt19937 random(7);
    std::uniform_int_distribution<Id> id(1, 40);
    const auto key = [&] {
        return Key{id(random), id(random), id(random)};
    };
    Graph g;
    std::set<Key> model;
    const auto check = [&](int step) {
        ASSERT_EQ(g.size(), model.size()) << "step " << step;
        ASSERT_EQ(g.empty(), model.empty());
        // Bits 1, 2 and 4 of pattern decide whether s, p and o are bound, so all eight shapes are
        // checked each time.
        for (int pattern = 0; pattern < 8; ++pattern) {
            const Key k = key();
            const Id s = pattern & 1 ? k[0] : 0, p = pattern & 2 ? k[1] : 0,
                     o = pattern & 4 ? k[2] : 0;
            ASSERT_EQ(matches(g, s, p, o), expected(model, s, p, o))
                << "step " << step << ", pattern " << s << " " << p << " " << o;
            ASSERT_EQ(g.contains(k[0], k[1], k[2]), model.contains(k));
            // The whole graph is counted exactly; any other pattern up to the cap.
            const auto n = expected(model, s, p, o).size();
            // With a cap of 3, the all-free pattern 0 gets its exact count, and every other
            // pattern gets min(3, n).
            ASSERT_EQ(g.estimate(s, p, o, 3), pattern ? std::min<std::size_t>(3, n) : n);
        }
    };
    for (int step = 0; step < 40000; ++step) {
        // Of 30,000 values, 2 start a bulk load, 1 clears, 17,997 insert and 12,000 erase, so the
        // graph mostly grows between clears.
        const int what = std::uniform_int_distribution<int>(0, 29999)(random);
        if (what < 2) {
            // A batch of 0 to 3,000 random keys, which may repeat each other or keys already in
            // the graph.
            std::vector<Key> batch(std::uniform_int_distribution<std::size_t>(0, 3000)(random));
            std::generate(batch.begin(), batch.end(), key);
            model.insert(batch.begin(), batch.end());
            g.insert_all(batch);
        } else if (what < 3) {
            g.clear();
            model.clear();
        } else {
            const Key k = key();
            if (what < 18000) {
                // insert reports whether the triple was new, which must match the second member of
                // what std::set::insert returns.
                ASSERT_EQ(g.insert(k[0], k[1], k[2]), model.insert(k).second) << "step " << step;
            } else {
                ASSERT_EQ(g.erase(k[0], k[1], k[2]), model.erase(k) > 0) << "step " << step;
            }
        }
        if (step % 500 == 0) {
            check(step);
        }
    }
    check(40000);
}

TEST(SparqlStore, StoppingAMatchEarlyStopsEveryIndex) {
    Graph g;
    g.insert_all({{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 2, 4}});
    g.insert(1, 2, 5); // waiting beside the sorted array
    for (int pattern = 0; pattern < 8; ++pattern) {
        int calls = 0;
        // Every one of the eight patterns has at least one match among the five triples. Because
        // the callback returns false, exactly one call must happen, whether the first match is in
        // the sorted array or among the waiting insertions.
        g.match(pattern & 1 ? 1 : 0, pattern & 2 ? 2 : 0, pattern & 4 ? 4 : 0, [&](Id, Id, Id) {
            ++calls;
            return false;
        });
        EXPECT_EQ(calls, 1) << pattern;
    }
}

TEST(SparqlStore, DictionaryGivesOneIdPerTermThroughGrowth) {
    sparql::Dictionary dict;
    // All these terms share one text but differ in kind, datatype or language, and each must get
    // its own id; the empty literal is included too.
    const rdf::Term variants[] = {
        rdf::Term::iri("http://e/a"),
        rdf::Term::blank("http://e/a"),
        rdf::Term::literal("http://e/a"),
        rdf::Term::literal("http://e/a", "http://e/t"),
        rdf::Term::literal("http://e/a", {}, "en"),
        rdf::Term::literal("", {}, {}),
    };
    std::vector<Id> ids;
    for (const auto& t : variants) {
        // find returns 0 for a term not yet interned, and does not add it.
        EXPECT_EQ(dict.find(t), 0u);
        ids.push_back(dict.intern(t));
    }
    EXPECT_EQ(std::set<Id>(ids.begin(), ids.end()).size(), std::size(variants));
    // 100,000 further terms make the dictionary grow, so the earlier ids and terms must survive
    // that growth.
    for (int i = 0; i < 100000; ++i) {
        dict.intern(rdf::Term::iri("http://e/" + std::to_string(i)));
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(dict.find(variants[i]), ids[i]);
        EXPECT_EQ(dict.term(ids[i]), variants[i]);
        // A view into the dictionary's own storage.
        EXPECT_EQ(dict.intern(dict.term(ids[i])), ids[i]);
    }
    const Id last = dict.find(rdf::Term::iri("http://e/99999"));
    ASSERT_NE(last, 0u);
    EXPECT_EQ(dict.term(last).value, "http://e/99999");
    // size counts one more than the terms interned here: the 6 variants plus 100,000 IRIs.
    EXPECT_EQ(dict.size(), std::size(variants) + 100000 + 1);
}

} // namespace
