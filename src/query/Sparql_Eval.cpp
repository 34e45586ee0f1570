#include "query/Sparql_Eval.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <set>
#include <unordered_set>

namespace varnelo::sparql::eval {

using ast::Expr;
using ast::Node;
using ast::Path;
using ast::Pattern;
using ast::TriplePattern;

namespace {

Term now_term() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return Term::literal(buf, fn::xsd + "dateTime");
}

std::string uuid() {
    static std::mt19937_64 rng{std::random_device{}()};
    std::uniform_int_distribution<int> d(0, 15);
    std::string s = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
    static const char* hex = "0123456789abcdef";
    for (char& c : s) {
        if (c == 'x') {
            c = hex[d(rng)];
        } else if (c == 'y') {
            c = hex[8 + d(rng) % 4];
        }
    }
    return s;
}

bool compatible(const Solution& a, const Solution& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] && b[i] && a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

Solution merge(const Solution& a, const Solution& b) {
    Solution out = a;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (!out[i]) {
            out[i] = b[i];
        }
    }
    return out;
}

bool is_unit(const Rows& seeds) {
    return seeds.size() == 1 &&
           std::all_of(seeds[0].begin(), seeds[0].end(), [](Id id) { return id == 0; });
}

// Join of two multisets; hashes on the variables bound everywhere on both sides.
Rows join(const Rows& left, const Rows& right) {
    if (left.empty() || right.empty()) {
        return {};
    }
    if (is_unit(left)) {
        return right;
    }
    if (is_unit(right)) {
        return left;
    }
    std::vector<std::size_t> common;
    for (std::size_t v = 0; v < left[0].size(); ++v) {
        bool all = std::all_of(left.begin(), left.end(), [&](const Solution& s) { return s[v]; }) &&
                   std::all_of(right.begin(), right.end(), [&](const Solution& s) { return s[v]; });
        if (all) {
            common.push_back(v);
        }
    }
    Rows out;
    if (common.empty()) {
        for (const auto& l : left) {
            for (const auto& r : right) {
                if (compatible(l, r)) {
                    out.push_back(merge(l, r));
                }
            }
        }
        return out;
    }
    std::multimap<std::vector<Id>, const Solution*> index;
    auto key = [&](const Solution& s) {
        std::vector<Id> k;
        for (auto v : common) {
            k.push_back(s[v]);
        }
        return k;
    };
    for (const auto& r : right) {
        index.emplace(key(r), &r);
    }
    for (const auto& l : left) {
        auto [b, e] = index.equal_range(key(l));
        for (auto it = b; it != e; ++it) {
            if (compatible(l, *it->second)) {
                out.push_back(merge(l, *it->second));
            }
        }
    }
    return out;
}

void expr_vars(const Expr& e, std::set<int>& out) {
    if (e.kind == Expr::Variable) {
        out.insert(e.var);
    }
    for (const auto& a : e.args) {
        expr_vars(a, out);
    }
    if (e.pattern) {
        // EXISTS may use any variable; make the caller treat it as unsafe to push seeds into.
        out.insert(-1);
    }
}

// Variables bound in every solution of a pattern.
void certain(const Pattern& p, std::set<int>& out) {
    switch (p.kind) {
    case Pattern::Bgp:
        add_bgp_variables(p, out);
        break;
    case Pattern::Join:
        certain(*p.children[0], out);
        certain(*p.children[1], out);
        break;
    case Pattern::LeftJoin:
    case Pattern::Minus:
    case Pattern::Filter:
    case Pattern::Extend:
        certain(*p.children[0], out);
        break;
    case Pattern::Union: {
        std::set<int> a, b;
        certain(*p.children[0], a);
        certain(*p.children[1], b);
        for (int v : a) {
            if (b.count(v)) {
                out.insert(v);
            }
        }
        break;
    }
    case Pattern::Graph:
        if (p.graph.is_var()) {
            out.insert(p.graph.var);
        }
        certain(*p.children[0], out);
        break;
    default:
        break;
    }
}

class Evaluator {
public:
    explicit Evaluator(Context& ctx) : ctx_(ctx) {}

    Rows pattern(const Pattern& p, const Rows& seeds) {
        if (seeds.empty()) {
            return {};
        }
        switch (p.kind) {
        case Pattern::Unit:
            return seeds;
        case Pattern::Bgp:
            return bgp(p.triples, seeds);
        case Pattern::Join:
            return pattern(*p.children[1], pattern(*p.children[0], seeds));
        case Pattern::Union: {
            Rows out = pattern(*p.children[0], seeds);
            Rows more = pattern(*p.children[1], seeds);
            out.insert(out.end(), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
            return out;
        }
        case Pattern::LeftJoin:
            if (!seed_safe(seeds)) {
                return join(seeds, pattern(p, {ctx_.unit()}));
            }
            return left_join(p, seeds);
        case Pattern::Minus:
            if (!seed_safe(seeds)) {
                return join(seeds, pattern(p, {ctx_.unit()}));
            }
            return minus(pattern(*p.children[0], seeds),
                         pattern(*p.children[1], ctx_.substitute ? seeds : Rows{ctx_.unit()}));
        case Pattern::Filter: {
            if (!seed_safe(seeds) && !expr_safe(*p.expr, *p.children[0])) {
                return join(seeds, pattern(p, {ctx_.unit()}));
            }
            Rows in = pattern(*p.children[0], seeds);
            Rows out;
            for (auto& row : in) {
                if (test(*p.expr, row)) {
                    out.push_back(std::move(row));
                }
            }
            return out;
        }
        case Pattern::Extend: {
            if (!seed_safe(seeds) && !expr_safe(*p.expr, *p.children[0])) {
                return join(seeds, pattern(p, {ctx_.unit()}));
            }
            Rows in = pattern(*p.children[0], seeds);
            Rows out;
            for (auto& row : in) {
                const Solution before = row;
                ctx_.bnode_scope = &before;
                fn::Value v = evaluate(*p.expr, row, ctx_);
                ctx_.bnode_scope = nullptr;
                Id id = v ? ctx_.intern(*v) : 0;
                if (row[p.var] && id && row[p.var] != id) {
                    continue;
                }
                if (id) {
                    row[p.var] = id;
                }
                out.push_back(std::move(row));
            }
            return out;
        }
        case Pattern::Values:
            return join(seeds, values(p));
        case Pattern::Graph:
            return graph(p, seeds);
        case Pattern::SubQuery: {
            Rows sub = select(*p.query, ctx_);
            return join(seeds, sub);
        }
        }
        return {};
    }

    bool test(const Expr& e, const Solution& row) {
        fn::Value v = evaluate(e, row, ctx_);
        if (!v) {
            return false;
        }
        auto b = fn::ebv(*v);
        return b && *b;
    }

private:
    bool seed_safe(const Rows& seeds) const { return ctx_.substitute || is_unit(seeds); }

    static bool expr_safe(const Expr& e, const Pattern& child) {
        std::set<int> used, bound;
        expr_vars(e, used);
        certain(child, bound);
        return std::all_of(used.begin(), used.end(), [&](int v) { return bound.count(v) > 0; });
    }

    Rows left_join(const Pattern& p, const Rows& seeds) {
        Rows left = pattern(*p.children[0], seeds);
        Rows out;
        const Pattern& right = *p.children[1];
        bool seedable = right.kind == Pattern::Bgp || ctx_.substitute;
        Rows right_rows;
        if (!seedable) {
            right_rows = pattern(right, {ctx_.unit()});
        }
        for (auto& l : left) {
            Rows matches;
            if (seedable) {
                matches = pattern(right, {l});
            } else {
                for (const auto& r : right_rows) {
                    if (compatible(l, r)) {
                        matches.push_back(merge(l, r));
                    }
                }
            }
            bool any = false;
            for (auto& m : matches) {
                if (!p.expr || test(*p.expr, m)) {
                    out.push_back(std::move(m));
                    any = true;
                }
            }
            if (!any) {
                out.push_back(std::move(l));
            }
        }
        return out;
    }

    static Rows minus(Rows left, const Rows& right) {
        Rows out;
        for (auto& l : left) {
            bool removed = false;
            for (const auto& r : right) {
                bool shared = false;
                bool ok = true;
                for (std::size_t i = 0; i < l.size() && ok; ++i) {
                    if (l[i] && r[i]) {
                        shared = true;
                        ok = l[i] == r[i];
                    }
                }
                if (shared && ok) {
                    removed = true;
                    break;
                }
            }
            if (!removed) {
                out.push_back(std::move(l));
            }
        }
        return out;
    }

    Rows values(const Pattern& p) {
        Rows out;
        for (const auto& row : p.rows) {
            Solution s = ctx_.unit();
            for (std::size_t i = 0; i < p.vars.size(); ++i) {
                if (row[i]) {
                    s[p.vars[i]] = ctx_.intern(*row[i]);
                }
            }
            out.push_back(std::move(s));
        }
        return out;
    }

    Rows graph(const Pattern& p, const Rows& seeds) {
        if (!seed_safe(seeds) && p.children[0]->kind != Pattern::Bgp) {
            return join(seeds, graph(p, {ctx_.unit()}));
        }
        const Graph* saved = ctx_.active;
        Rows out;
        auto run = [&](Id name, const Graph* g, const Rows& in) {
            ctx_.active = g;
            Rows part = pattern(*p.children[0], in);
            ctx_.active = saved;
            for (auto& r : part) {
                if (p.graph.is_var()) {
                    r[p.graph.var] = name;
                }
                out.push_back(std::move(r));
            }
        };
        if (!p.graph.is_var()) {
            Id name = ctx_.store.dict.find(p.graph.term);
            for (const auto& [id, g] : ctx_.graphs.named) {
                if (id == name) {
                    run(id, g, seeds);
                }
            }
            return out;
        }
        for (const auto& [id, g] : ctx_.graphs.named) {
            Rows in;
            for (const auto& s : seeds) {
                if (!s[p.graph.var] || s[p.graph.var] == id) {
                    in.push_back(s);
                    in.back()[p.graph.var] = id;
                }
            }
            if (!in.empty()) {
                run(id, g, in);
            }
        }
        return out;
    }

    // ---- basic graph patterns ----
    struct Resolved {
        const TriplePattern* t;
        Id s = 0, p = 0, o = 0; // constants; 0 for variables
        bool missing = false;   // a constant that no triple can hold
    };

    Id constant(const Node& n, bool& missing, bool intern) {
        if (n.is_var()) {
            return 0;
        }
        Id id = intern ? ctx_.intern(n.term) : ctx_.store.dict.find(n.term);
        if (!id) {
            missing = true;
        }
        return id;
    }

    Rows bgp(const std::vector<TriplePattern>& triples, const Rows& seeds) {
        if (!ctx_.active) {
            return {};
        }
        std::vector<Resolved> items;
        for (const auto& t : triples) {
            Resolved r{&t};
            bool path = t.path != nullptr;
            r.s = constant(t.s, r.missing, path);
            if (!path) {
                r.p = constant(t.p, r.missing, false);
            }
            r.o = constant(t.o, r.missing, path);
            if (r.missing) {
                return {};
            }
            items.push_back(r);
        }
        order_triples(items, seeds[0]);
        Rows out;
        for (const auto& seed : seeds) {
            Solution row = seed;
            match_from(items, 0, row, out);
        }
        return out;
    }

    void order_triples(std::vector<Resolved>& items, const Solution& seed) {
        std::set<int> bound;
        for (std::size_t v = 0; v < seed.size(); ++v) {
            if (seed[v]) {
                bound.insert(static_cast<int>(v));
            }
        }
        std::vector<Resolved> ordered;
        while (!items.empty()) {
            std::size_t best = 0;
            double best_cost = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                double c = cost(items[i], bound);
                if (i == 0 || c < best_cost) {
                    best = i;
                    best_cost = c;
                }
            }
            const TriplePattern& t = *items[best].t;
            for (const Node* n : {&t.s, &t.p, &t.o}) {
                if (n->is_var()) {
                    bound.insert(n->var);
                }
            }
            ordered.push_back(items[best]);
            items.erase(items.begin() + static_cast<long>(best));
        }
        items = std::move(ordered);
    }

    double cost(const Resolved& r, const std::set<int>& bound) {
        const TriplePattern& t = *r.t;
        int bound_vars = 0;
        int free_vars = 0;
        for (const Node* n : {&t.s, &t.p, &t.o}) {
            if (n->is_var()) {
                (bound.count(n->var) ? bound_vars : free_vars)++;
            }
        }
        double est;
        if (t.path) {
            est = (r.s || r.o) ? 100.0 : 1e7;
            if (t.s.is_var() && bound.count(t.s.var)) {
                est = 50;
            }
            if (t.o.is_var() && bound.count(t.o.var)) {
                est = std::min(est, 100.0);
            }
        } else {
            est = static_cast<double>(ctx_.active->estimate(r.s, r.p, r.o, 5000));
            if (t.s.is_var() && bound.count(t.s.var)) {
                est /= 1000;
            }
            if (t.o.is_var() && bound.count(t.o.var)) {
                est /= 100;
            }
            if (t.p.is_var() && bound.count(t.p.var)) {
                est /= 10;
            }
        }
        // Patterns that share no variable with what is bound multiply the result: last.
        if (!bound.empty() && bound_vars == 0 && free_vars > 0) {
            est *= 1e6;
        }
        return est;
    }

    static Id value_of(const Node& n, Id constant_id, const Solution& row) {
        return n.is_var() ? row[n.var] : constant_id;
    }

    void match_from(const std::vector<Resolved>& items, std::size_t i, Solution& row, Rows& out) {
        if (i == items.size()) {
            out.push_back(row);
            return;
        }
        const Resolved& r = items[i];
        const TriplePattern& t = *r.t;
        Id s = value_of(t.s, r.s, row);
        Id o = value_of(t.o, r.o, row);
        if (t.path) {
            std::vector<std::pair<Id, Id>> pairs;
            // A path is a pattern of its own, joined afterwards: a node that a variable brings
            // from outside the graph meets only a zero-length path to that same fixed term.
            auto outside = [&](const Node& n, Id id) {
                return n.is_var() && id && ctx_.active->estimate(id, 0, 0, 1) == 0 &&
                       ctx_.active->estimate(0, 0, id, 1) == 0;
            };
            if (outside(t.s, s) || outside(t.o, o)) {
                bool zero = t.path->kind == Path::ZeroOrMore || t.path->kind == Path::ZeroOrOne;
                const Node& other = outside(t.s, s) ? t.o : t.s;
                Id node = outside(t.s, s) ? s : o;
                if (zero && !other.is_var() &&
                    (other.is_var() ? 0 : (&other == &t.o ? r.o : r.s)) == node) {
                    pairs.emplace_back(node, node);
                }
            } else if (s && o && t.s.is_var() && t.o.is_var() && t.s.var == t.o.var) {
                path(*t.path, s, s, [&](Id a, Id b) { pairs.emplace_back(a, b); });
            } else {
                path(*t.path, s, o, [&](Id a, Id b) { pairs.emplace_back(a, b); });
            }
            for (auto [a, b] : pairs) {
                Solution saved = row;
                if (bind(t.s, a, row) && bind(t.o, b, row)) {
                    match_from(items, i + 1, row, out);
                }
                row = saved;
            }
            return;
        }
        Id p = value_of(t.p, r.p, row);
        ctx_.active->match(s, p, o, [&](Id a, Id b, Id c) {
            Solution saved = row;
            if (bind(t.s, a, row) && bind(t.p, b, row) && bind(t.o, c, row)) {
                match_from(items, i + 1, row, out);
            }
            row = saved;
            return true;
        });
    }

    static bool bind(const Node& n, Id value, Solution& row) {
        if (!n.is_var()) {
            return true;
        }
        if (row[n.var]) {
            return row[n.var] == value;
        }
        row[n.var] = value;
        return true;
    }

    // ---- property paths ----
    using PairFn = std::function<void(Id, Id)>;

    void all_nodes(std::vector<Id>& out) {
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

    void path(const Path& p, Id s, Id o, const PairFn& f) {
        switch (p.kind) {
        case Path::Link: {
            Id pid = ctx_.store.dict.find(p.iri);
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

    void sequence(const Path& p, std::size_t i, Id s, Id o, const PairFn& f) {
        if (i + 1 == p.parts.size()) {
            path(p.parts[i], s, o, f);
            return;
        }
        if (!s && o) {
            // Walk from the bound end backwards.
            Path rest{Path::Sequence,
                      {},
                      {p.parts.begin() + static_cast<long>(i), p.parts.end() - 1},
                      {}};
            path(p.parts.back(), 0, o, [&](Id mid, Id b) {
                if (rest.parts.size() == 1) {
                    path(rest.parts[0], 0, mid, [&](Id a, Id) { f(a, b); });
                } else {
                    sequence(rest, 0, 0, mid, [&](Id a, Id) { f(a, b); });
                }
            });
            return;
        }
        path(p.parts[i], s, 0,
             [&](Id a, Id mid) { sequence(p, i + 1, mid, o, [&](Id, Id b) { f(a, b); }); });
    }

    void negated(const Path& p, Id s, Id o, const PairFn& f) {
        std::set<Id> forward, backward;
        bool has_forward = false, has_backward = false;
        for (const auto& [iri, inverse] : p.negated) {
            Id id = ctx_.store.dict.find(iri);
            (inverse ? has_backward : has_forward) = true;
            if (id) {
                (inverse ? backward : forward).insert(id);
            }
        }
        if (has_forward || !has_backward) {
            ctx_.active->match(s, 0, o, [&](Id a, Id pred, Id c) {
                if (!forward.count(pred)) {
                    f(a, c);
                }
                return true;
            });
        }
        if (has_backward) {
            ctx_.active->match(o, 0, s, [&](Id a, Id pred, Id c) {
                if (!backward.count(pred)) {
                    f(c, a);
                }
                return true;
            });
        }
    }

    // Nodes reachable from `start` by one or more steps (backwards when `reverse`).
    void reach(const Path& step, Id start, bool reverse, std::unordered_set<Id>& seen,
               std::vector<Id>& order) {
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

    void closure(const Path& p, Id s, Id o, const PairFn& f) {
        const Path& step = p.parts[0];
        bool zero = p.kind != Path::OneOrMore;
        if (p.kind == Path::ZeroOrOne) {
            std::set<std::pair<Id, Id>> pairs;
            if (s || o) {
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
            if (zero) {
                seen.insert(start);
                order.push_back(start);
            }
            reach(step, start, reverse, seen, order);
            return order;
        };
        if (s) {
            for (Id n : from(s, false)) {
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
        std::vector<Id> nodes;
        all_nodes(nodes);
        for (Id start : nodes) {
            for (Id n : from(start, false)) {
                f(start, n);
            }
        }
    }

    Context& ctx_;
};

// ---- expressions ----
fn::Value numeric_aggregate(const std::string& name, const std::vector<Term>& values) {
    if (name == "SUM" || name == "AVG") {
        Term total = fn::integer(0);
        for (const auto& v : values) {
            auto sum = fn::arithmetic('+', total, v);
            if (!sum) {
                return std::nullopt;
            }
            total = *sum;
        }
        if (name == "SUM" || values.empty()) {
            return total;
        }
        return fn::arithmetic('/', total, fn::integer(static_cast<long long>(values.size())));
    }
    return std::nullopt;
}

fn::Value aggregate(const Expr& e, Context& ctx) {
    static const Rows empty;
    const Rows& group = ctx.group ? *ctx.group : empty;
    const Rows* saved = ctx.group;
    ctx.group = nullptr;
    std::vector<Term> values;
    std::set<std::vector<Id>> seen_rows;
    std::set<Id> seen;
    bool error = false;
    for (const auto& row : group) {
        if (e.star) {
            if (!e.distinct || seen_rows.insert(row).second) {
                values.push_back(fn::integer(1));
            }
            continue;
        }
        fn::Value v = evaluate(e.args[0], row, ctx);
        if (!v) {
            error = true;
            continue;
        }
        if (e.distinct && !seen.insert(ctx.intern(*v)).second) {
            continue;
        }
        values.push_back(*v);
    }
    ctx.group = saved;
    const std::string& n = e.name;
    if (n == "COUNT") {
        return fn::integer(static_cast<long long>(values.size()));
    }
    if (n == "SUM" || n == "AVG") {
        if (error) {
            return std::nullopt;
        }
        return numeric_aggregate(n, values);
    }
    if (n == "MIN" || n == "MAX") {
        if (values.empty()) {
            return std::nullopt;
        }
        Term best = values[0];
        for (const auto& v : values) {
            int c = fn::order(v, best);
            if ((n == "MIN" && c < 0) || (n == "MAX" && c > 0)) {
                best = v;
            }
        }
        return best;
    }
    if (n == "SAMPLE") {
        return values.empty() ? std::nullopt : fn::Value(values[0]);
    }
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].kind != rdf::TermKind::Literal) {
            return std::nullopt;
        }
        if (i) {
            out += e.separator;
        }
        out += values[i].value;
    }
    if (error) {
        return std::nullopt;
    }
    return Term::literal(out);
}

} // namespace

Context::Context(const Store& s, const ast::Variables& v, const Options& o)
    : store(s), vars(v), options(o), now(now_term()) {}

std::string fresh_blank_label() {
    static std::atomic<unsigned long> counter{0};
    return "sparql" + std::to_string(++counter);
}

Rows evaluate(const Pattern& p, const Rows& seeds, Context& ctx) {
    return Evaluator(ctx).pattern(p, seeds);
}

fn::Value evaluate(const Expr& e, const Solution& row, Context& ctx) {
    auto arg = [&](std::size_t i) {
        return evaluate(e.args[i], row, ctx);
    };
    switch (e.kind) {
    case Expr::Variable:
        if (e.var >= 0 && static_cast<std::size_t>(e.var) < row.size() && row[e.var]) {
            return ctx.term(row[e.var]);
        }
        return std::nullopt;
    case Expr::Constant:
        return e.value;
    case Expr::Or:
    case Expr::And: {
        auto truth = [&](std::size_t i) -> std::optional<bool> {
            auto v = arg(i);
            return v ? fn::ebv(*v) : std::nullopt;
        };
        auto a = truth(0), b = truth(1);
        bool is_or = e.kind == Expr::Or;
        if ((a && *a == is_or) || (b && *b == is_or)) {
            return fn::boolean(is_or);
        }
        if (a && b) {
            return fn::boolean(!is_or);
        }
        return std::nullopt;
    }
    case Expr::Not: {
        auto v = arg(0);
        auto b = v ? fn::ebv(*v) : std::nullopt;
        return b ? fn::Value(fn::boolean(!*b)) : std::nullopt;
    }
    case Expr::Equal:
    case Expr::NotEqual:
    case Expr::Less:
    case Expr::Greater:
    case Expr::LessEqual:
    case Expr::GreaterEqual: {
        static const char* ops[] = {"=", "!=", "<", ">", "<=", ">="};
        auto a = arg(0), b = arg(1);
        if (!a || !b) {
            return std::nullopt;
        }
        auto r = fn::compare(ops[e.kind - Expr::Equal], *a, *b);
        return r ? fn::Value(fn::boolean(*r)) : std::nullopt;
    }
    case Expr::In:
    case Expr::NotIn: {
        auto a = arg(0);
        if (!a) {
            return std::nullopt;
        }
        bool error = false;
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            auto b = arg(i);
            auto eq = b ? fn::compare("=", *a, *b) : std::nullopt;
            if (eq && *eq) {
                return fn::boolean(e.kind == Expr::In);
            }
            if (!eq) {
                error = true;
            }
        }
        if (error) {
            return std::nullopt;
        }
        return fn::boolean(e.kind == Expr::NotIn);
    }
    case Expr::Add:
    case Expr::Subtract:
    case Expr::Multiply:
    case Expr::Divide: {
        auto a = arg(0), b = arg(1);
        if (!a || !b) {
            return std::nullopt;
        }
        static const char ops[] = {'+', '-', '*', '/'};
        return fn::arithmetic(ops[e.kind - Expr::Add], *a, *b);
    }
    case Expr::Negate:
    case Expr::Plus: {
        auto a = arg(0);
        if (!a || !fn::is_numeric(*a)) {
            return std::nullopt;
        }
        if (e.kind == Expr::Plus) {
            return a;
        }
        return fn::arithmetic('*', *a, fn::integer(-1));
    }
    case Expr::Exists:
    case Expr::NotExists: {
        bool saved = ctx.substitute;
        ctx.substitute = true;
        Rows r = eval::evaluate(*e.pattern, Rows{row}, ctx);
        ctx.substitute = saved;
        return fn::boolean(r.empty() == (e.kind == Expr::NotExists));
    }
    case Expr::Aggregate:
        return aggregate(e, ctx);
    case Expr::Function: {
        std::vector<Term> args;
        for (std::size_t i = 0; i < e.args.size(); ++i) {
            auto v = arg(i);
            if (!v) {
                return std::nullopt;
            }
            args.push_back(*v);
        }
        return fn::call(e.name, args);
    }
    case Expr::Builtin:
        break;
    }
    const std::string& n = e.name;
    if (n == "BOUND") {
        return fn::boolean(arg(0).has_value());
    }
    if (n == "IF") {
        auto c = arg(0);
        auto b = c ? fn::ebv(*c) : std::nullopt;
        if (!b) {
            return std::nullopt;
        }
        return arg(*b ? 1 : 2);
    }
    if (n == "COALESCE") {
        for (std::size_t i = 0; i < e.args.size(); ++i) {
            if (auto v = arg(i)) {
                return v;
            }
        }
        return std::nullopt;
    }
    if (n == "RAND") {
        static std::mt19937_64 rng{std::random_device{}()};
        return fn::make_double(std::uniform_real_distribution<double>(0, 1)(rng),
                               fn::xsd + "double");
    }
    if (n == "NOW") {
        return ctx.now;
    }
    if (n == "UUID") {
        return Term::iri("urn:uuid:" + uuid());
    }
    if (n == "STRUUID") {
        return Term::literal(uuid());
    }
    if (n == "BNODE") {
        if (e.args.empty()) {
            return Term::blank(fresh_blank_label());
        }
        auto a = arg(0);
        if (!a || !fn::is_string_literal(*a)) {
            return std::nullopt;
        }
        auto [it, added] = ctx.bnodes.try_emplace(
            {ctx.bnode_scope ? *ctx.bnode_scope : row, a->value}, std::string());
        if (added) {
            it->second = fresh_blank_label();
        }
        return Term::blank(it->second);
    }
    std::vector<Term> args;
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        auto v = arg(i);
        if (!v) {
            return std::nullopt;
        }
        args.push_back(*v);
    }
    return fn::builtin(n, args, ctx.base_iri);
}

namespace {

struct Row {
    Solution values;
    std::shared_ptr<Rows> group;
};

std::vector<Row> grouped_rows(const ast::Query& q, Rows rows, Context& ctx) {
    std::vector<Row> out;
    if (!q.grouped) {
        for (auto& r : rows) {
            out.push_back({std::move(r), nullptr});
        }
        return out;
    }
    std::map<std::vector<Id>, std::size_t> index;
    std::vector<std::pair<Solution, std::shared_ptr<Rows>>> groups;
    for (auto& r : rows) {
        std::vector<Id> key;
        Solution rep = ctx.unit();
        for (const auto& g : q.group_by) {
            fn::Value v = evaluate(*g.expr, r, ctx);
            Id id = v ? ctx.intern(*v) : 0;
            key.push_back(id);
            if (g.var >= 0) {
                rep[g.var] = id;
            }
        }
        auto [it, added] = index.try_emplace(key, groups.size());
        if (added) {
            groups.emplace_back(rep, std::make_shared<Rows>());
        }
        groups[it->second].second->push_back(std::move(r));
    }
    if (groups.empty() && q.group_by.empty()) {
        groups.emplace_back(ctx.unit(), std::make_shared<Rows>());
    }
    for (auto& [rep, members] : groups) {
        ctx.group = members.get();
        bool keep = true;
        for (const auto& h : q.having) {
            fn::Value v = evaluate(h, rep, ctx);
            auto b = v ? fn::ebv(*v) : std::nullopt;
            if (!b || !*b) {
                keep = false;
                break;
            }
        }
        ctx.group = nullptr;
        if (keep) {
            out.push_back({rep, members});
        }
    }
    return out;
}

} // namespace

Rows select(const ast::Query& q, Context& ctx) {
    Rows rows = evaluate(*q.where, {ctx.unit()}, ctx);
    if (q.values) {
        rows = join(rows, evaluate(*q.values, {ctx.unit()}, ctx));
    }
    std::vector<Row> out = grouped_rows(q, std::move(rows), ctx);
    for (auto& r : out) {
        ctx.group = r.group.get();
        const Solution before = r.values;
        ctx.bnode_scope = &before;
        for (const auto& pr : q.projection) {
            if (pr.expr) {
                fn::Value v = evaluate(*pr.expr, r.values, ctx);
                if (v) {
                    r.values[pr.var] = ctx.intern(*v);
                }
            }
        }
        ctx.bnode_scope = nullptr;
        ctx.group = nullptr;
    }
    if (!q.order_by.empty()) {
        std::vector<std::vector<std::optional<Term>>> keys;
        keys.reserve(out.size());
        for (auto& r : out) {
            ctx.group = r.group.get();
            std::vector<std::optional<Term>> k;
            for (const auto& o : q.order_by) {
                k.push_back(evaluate(o.expr, r.values, ctx));
            }
            ctx.group = nullptr;
            keys.push_back(std::move(k));
        }
        std::vector<std::size_t> idx(out.size());
        for (std::size_t i = 0; i < idx.size(); ++i) {
            idx[i] = i;
        }
        std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
            for (std::size_t k = 0; k < q.order_by.size(); ++k) {
                int c = fn::order(keys[a][k], keys[b][k]);
                if (c != 0) {
                    return q.order_by[k].descending ? c > 0 : c < 0;
                }
            }
            return false;
        });
        std::vector<Row> sorted;
        sorted.reserve(out.size());
        for (auto i : idx) {
            sorted.push_back(std::move(out[i]));
        }
        out = std::move(sorted);
    }
    Rows result;
    result.reserve(out.size());
    bool project = q.form == Form::Select;
    for (auto& r : out) {
        if (project) {
            Solution s = ctx.unit();
            for (const auto& pr : q.projection) {
                s[pr.var] = r.values[pr.var];
            }
            result.push_back(std::move(s));
        } else {
            result.push_back(std::move(r.values));
        }
    }
    if (q.distinct || q.reduced) {
        std::set<Solution> seen;
        Rows unique;
        for (auto& s : result) {
            if (seen.insert(s).second) {
                unique.push_back(std::move(s));
            }
        }
        result = std::move(unique);
    }
    auto begin =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0LL, q.offset)), result.size());
    auto end = q.limit < 0 ? result.size()
                           : std::min(result.size(), begin + static_cast<std::size_t>(q.limit));
    return Rows(std::make_move_iterator(result.begin() + static_cast<long>(begin)),
                std::make_move_iterator(result.begin() + static_cast<long>(end)));
}

void instantiate(const std::vector<TriplePattern>& templ, const Solution& row, Context& ctx,
                 std::vector<Triple>& out, bool fresh_blanks) {
    std::map<std::string, std::string> blanks;
    auto resolve = [&](const Node& n) -> std::optional<Term> {
        if (n.is_var()) {
            if (!row[n.var]) {
                return std::nullopt;
            }
            return ctx.term(row[n.var]);
        }
        if (n.term.kind == rdf::TermKind::Blank && fresh_blanks) {
            auto [it, added] = blanks.try_emplace(n.term.value, std::string());
            if (added) {
                it->second = fresh_blank_label();
            }
            return Term::blank(it->second);
        }
        return n.term;
    };
    for (const auto& t : templ) {
        auto s = resolve(t.s), p = resolve(t.p), o = resolve(t.o);
        if (!s || !p || !o || s->kind == rdf::TermKind::Literal || p->kind != rdf::TermKind::Iri) {
            continue;
        }
        out.push_back({*s, *p, *o});
    }
}

void choose_graphs(Context& ctx, const std::vector<std::string>& from,
                   const std::vector<std::string>& from_named) {
    GraphSet& gs = ctx.graphs;
    gs.named.clear();
    auto graph_for = [&](const std::string& iri) -> const Graph* {
        Id id = ctx.store.dict.find(Term::iri(iri));
        if (const Graph* g = id ? ctx.store.graph(id) : nullptr) {
            return g;
        }
        if (ctx.missing_graphs_empty) {
            gs.owned.push_back(std::make_unique<Graph>());
            return gs.owned.back().get();
        }
        if (!ctx.options.load_graph) {
            throw std::runtime_error("graph <" + iri + "> is not in the dataset");
        }
        rdf::ParsedGraph parsed = ctx.options.load_graph(iri);
        auto g = std::make_unique<Graph>();
        for (const auto& t : parsed.triples) {
            g->insert(ctx.intern(t.subject), ctx.intern(t.predicate), ctx.intern(t.object));
        }
        gs.owned.push_back(std::move(g));
        return gs.owned.back().get();
    };
    if (from.empty() && from_named.empty()) {
        gs.default_graph = &ctx.store.default_graph;
        for (const auto& [id, g] : ctx.store.named) {
            gs.named.emplace_back(id, &g);
        }
    } else {
        if (from.size() == 1) {
            gs.default_graph = graph_for(from[0]);
        } else {
            auto merged = std::make_unique<Graph>();
            for (const auto& iri : from) {
                graph_for(iri)->match(0, 0, 0, [&](Id s, Id p, Id o) {
                    merged->insert(s, p, o);
                    return true;
                });
            }
            gs.owned.push_back(std::move(merged));
            gs.default_graph = gs.owned.back().get();
        }
        for (const auto& iri : from_named) {
            gs.named.emplace_back(ctx.intern(Term::iri(iri)), graph_for(iri));
        }
    }
    ctx.active = gs.default_graph;
}

QueryResult run_query(const ast::Query& q, Context& ctx) {
    choose_graphs(ctx, q.from, q.from_named);
    QueryResult result;
    result.form = q.form;
    if (q.form == Form::Ask) {
        Rows rows = evaluate(*q.where, {ctx.unit()}, ctx);
        if (q.values) {
            rows = join(rows, evaluate(*q.values, {ctx.unit()}, ctx));
        }
        result.boolean = !rows.empty();
        return result;
    }
    Rows rows = select(q, ctx);
    if (q.form == Form::Select) {
        for (const auto& pr : q.projection) {
            result.columns.push_back(ctx.vars.names[pr.var]);
        }
        for (const auto& r : rows) {
            std::vector<std::optional<Term>> cells;
            for (const auto& pr : q.projection) {
                cells.push_back(r[pr.var] ? std::optional<Term>(ctx.term(r[pr.var]))
                                          : std::nullopt);
            }
            result.rows.push_back(std::move(cells));
        }
        return result;
    }
    std::vector<Triple> triples;
    if (q.form == Form::Construct) {
        for (const auto& r : rows) {
            instantiate(q.construct_template, r, ctx, triples);
        }
    } else {
        std::vector<Id> resources;
        for (const auto& n : q.describe) {
            if (!n.is_var()) {
                resources.push_back(ctx.intern(n.term));
            }
        }
        for (const auto& r : rows) {
            for (const auto& n : q.describe) {
                if (n.is_var() && r[n.var]) {
                    resources.push_back(r[n.var]);
                }
            }
            if (q.select_all) {
                for (std::size_t v = 0; v < r.size(); ++v) {
                    if (r[v] && !ctx.vars.hidden[v]) {
                        resources.push_back(r[v]);
                    }
                }
            }
        }
        // Concise bounded description: the resource's own triples, following blank objects.
        std::set<Id> done;
        while (!resources.empty()) {
            Id res = resources.back();
            resources.pop_back();
            if (!done.insert(res).second || !ctx.active) {
                continue;
            }
            ctx.active->match(res, 0, 0, [&](Id s, Id p, Id o) {
                triples.push_back({ctx.term(s), ctx.term(p), ctx.term(o)});
                if (ctx.term(o).kind == rdf::TermKind::Blank) {
                    resources.push_back(o);
                }
                return true;
            });
        }
    }
    std::set<std::tuple<Id, Id, Id>> seen;
    for (auto& t : triples) {
        if (seen.emplace(ctx.intern(t.subject), ctx.intern(t.predicate), ctx.intern(t.object))
                .second) {
            result.triples.push_back(std::move(t));
        }
    }
    return result;
}

} // namespace varnelo::sparql::eval
