/*
 * Evaluates SPARQL property paths over ctx_.active, reporting each matching subject and object
 * pair to a callback; an end given as 0 is free. path dispatches on the path's kind: links match
 * triples, inverses swap ends, sequences chain parts through a middle node, alternatives run each
 * branch, and negated sets scan every predicate. The *, + and ? forms go through closure, which
 * uses reach for a walk that visits each node once and all_nodes when both ends are free. Link,
 * sequence and alternative report a pair once per route, while closure reports each pair once.
 */
#include "query/Sparql_Evaluator.hpp"

namespace varnelo::sparql::eval {

// Collects every subject and object of the active graph once, in first-seen order; predicates are
// left out.
void Evaluator::all_nodes(std::vector<Id>& out) {
    std::unordered_set<Id> seen;
    ctx_.active->match(0, 0, 0, [&](Id s, Id, Id o) {
        if (seen.insert(s).second) {
            out.push_back(s);
        }
        if (seen.insert(o).second) {
            out.push_back(o);
        }
        return true;
    });
}

void Evaluator::path(const Path& p, Id s, Id o, const PairFn& f) {
    ctx_.tick();
    switch (p.kind) {
    case Path::Link: {
        // find, not intern: a predicate that neither dictionary knows matches nothing, so no pair
        // is reported.
        Id pid = ctx_.find(p.iri);
        if (!pid) {
            return;
        }
        ctx_.active->match(s, pid, o, [&](Id a, Id, Id c) {
            f(a, c);
            return true;
        });
        return;
    }
    case Path::Inverse:
        path(p.parts[0], o, s, [&](Id a, Id b) { f(b, a); });
        return;
    case Path::Sequence:
        sequence(p, 0, s, o, f);
        return;
    case Path::Alternative:
        for (const auto& part : p.parts) {
            path(part, s, o, f);
        }
        return;
    case Path::Negated:
        negated(p, s, o, f);
        return;
    case Path::ZeroOrOne:
    case Path::ZeroOrMore:
    case Path::OneOrMore:
        closure(p, s, o, f);
        return;
    }
}

void Evaluator::sequence(const Path& p, std::size_t i, Id s, Id o, const PairFn& f) {
    if (i + 1 == p.parts.size()) {
        path(p.parts[i], s, o, f);
        return;
    }
    // With only the object bound, a forward walk would start at every subject. Instead the last
    // part is matched back from o, and parts i to the end minus one are walked back to each middle
    // node. For a/b/c, c runs from o, then a/b must end at each node it reaches.
    if (!s && o) {
        // Walk from the bound end backwards.
        Path rest{
            Path::Sequence, {}, {p.parts.begin() + static_cast<long>(i), p.parts.end() - 1}, {}};
        path(p.parts.back(), 0, o, [&](Id mid, Id b) {
            if (rest.parts.size() == 1) {
                path(rest.parts[0], 0, mid, [&](Id a, Id) { f(a, b); });
            } else {
                sequence(rest, 0, 0, mid, [&](Id a, Id) { f(a, b); });
            }
        });
        return;
    }
    // Each node reached by part i seeds the rest of the sequence, and the first step's subject is
    // paired with the final object.
    path(p.parts[i], s, 0,
         [&](Id a, Id mid) { sequence(p, i + 1, mid, o, [&](Id, Id b) { f(a, b); }); });
}

void Evaluator::negated(const Path& p, Id s, Id o, const PairFn& f) {
    std::set<Id> forward, backward;
    bool has_forward = false, has_backward = false;
    // An IRI unknown to both dictionaries excludes nothing, yet it still marks its direction as
    // present.
    for (const auto& [iri, inverse] : p.negated) {
        Id id = ctx_.find(iri);
        (inverse ? has_backward : has_forward) = true;
        if (id) {
            (inverse ? backward : forward).insert(id);
        }
    }
    // The forward scan runs when the set has a forward member or no inverse one; a set of only
    // inverse members scans backwards alone.
    if (has_forward || !has_backward) {
        ctx_.active->match(s, 0, o, [&](Id a, Id pred, Id c) {
            if (!forward.count(pred)) {
                f(a, c);
            }
            return true;
        });
    }
    if (has_backward) {
        // The reversed scan swaps the ends and reports (c, a), so the pair reads in the path's
        // direction.
        ctx_.active->match(o, 0, s, [&](Id a, Id pred, Id c) {
            if (!backward.count(pred)) {
                f(c, a);
            }
            return true;
        });
    }
}

// Nodes reachable from `start` by one or more steps (backwards when `reverse`).
void Evaluator::reach(const Path& step, Id start, bool reverse, std::unordered_set<Id>& seen,
                      std::vector<Id>& order) {
    // A node is pushed only on its first insertion into seen, so each is expanded once and cycles
    // end. start is reported only if the caller seeded seen with it or a cycle leads back: with a
    // to b to a and + from a, order is b, a.
    std::vector<Id> pending{start};
    while (!pending.empty()) {
        Id n = pending.back();
        pending.pop_back();
        auto visit = [&](Id next) {
            if (seen.insert(next).second) {
                order.push_back(next);
                pending.push_back(next);
            }
        };
        if (reverse) {
            path(step, 0, n, [&](Id a, Id) { visit(a); });
        } else {
            path(step, n, 0, [&](Id, Id b) { visit(b); });
        }
    }
}

// *, + and ? give each pair of nodes once, whatever the number of routes between them, and a
// zero-length path joins every node of the graph, subject or object, to itself when both ends
// are free (SPARQL 1.1, 18.4, ALP and ZeroLengthPath).
void Evaluator::closure(const Path& p, Id s, Id o, const PairFn& f) {
    const Path& step = p.parts[0];
    bool zero = p.kind != Path::OneOrMore;
    // A set gathers zero-length and one-step pairs, so a node reached both ways is reported once.
    if (p.kind == Path::ZeroOrOne) {
        std::set<std::pair<Id, Id>> pairs;
        if (s || o) {
            // One end bound gives (n, n); both bound give it only when equal, so s and o that
            // differ need a real step.
            if (!s || !o || s == o) {
                Id n = s ? s : o;
                pairs.emplace(n, n);
            }
        } else {
            std::vector<Id> nodes;
            all_nodes(nodes);
            for (Id n : nodes) {
                pairs.emplace(n, n);
            }
        }
        path(step, s, o, [&](Id a, Id b) { pairs.emplace(a, b); });
        for (auto [a, b] : pairs) {
            f(a, b);
        }
        return;
    }
    auto from = [&](Id start, bool reverse) {
        std::unordered_set<Id> seen;
        std::vector<Id> order;
        // For * the start counts as reached at length zero before any step is taken.
        if (zero) {
            seen.insert(start);
            order.push_back(start);
        }
        reach(step, start, reverse, seen, order);
        return order;
    };
    if (s) {
        for (Id n : from(s, false)) {
            // With both ends bound the walk still starts from s, and only the pair ending at o is
            // reported.
            if (!o || n == o) {
                f(s, n);
            }
        }
        return;
    }
    if (o) {
        for (Id n : from(o, true)) {
            f(n, o);
        }
        return;
    }
    // With both ends free every node is a start, and each start's reachable set is deduplicated on
    // its own.
    std::vector<Id> nodes;
    all_nodes(nodes);
    for (Id start : nodes) {
        for (Id n : from(start, false)) {
            f(start, n);
        }
    }
}

} // namespace varnelo::sparql::eval
