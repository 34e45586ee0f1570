/*
 * Evaluates SPARQL algebra patterns into Rows, where a Solution is a vector of Ids indexed by
 * variable number and 0 means unbound. Evaluator::pattern dispatches on the pattern kind and
 * passes "seeds", rows already bound by an enclosing pattern, down into children. Where pushing
 * seeds in could change a result, it evaluates from the unit row and joins with the seeds
 * afterwards. Basic graph patterns get a plan that is cached in ctx_.plans per triple list, active
 * graph and set of bound variables, ordered greedily by estimated cost and matched by recursive
 * backtracking in match_from. ctx_.active names the graph being matched and graph() swaps it,
 * while ctx_.row_cap limits how many rows a match produces.
 */
#include "query/Sparql_Evaluator.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

namespace varnelo::sparql::eval {

namespace {

// Seconds precision in UTC, built once when a Context is constructed and stored in Context::now.
Term now_term() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return Term::literal(buf, fn::xsd + "dateTime");
}

// Compatible mappings agree on every variable both bind (SPARQL 1.1, 18.1.8).
bool compatible(const Solution& a, const Solution& b) {
    // Both solutions are expected to have the same width, one slot per query variable.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] && b[i] && a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// a's bindings win, though after a successful compatible check both sides agree on every shared
// slot anyway.
Solution merge(const Solution& a, const Solution& b) {
    Solution out = a;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (!out[i]) {
            out[i] = b[i];
        }
    }
    return out;
}

// Collects every variable number the expression reads, recursing through all arguments.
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

// Variables bound in every solution of a pattern: a FILTER or BIND reading only these sees
// the same values whether its child started from a seed or from the unit row.
void certain(const Pattern& p, std::set<int>& out) {
    // Undercounting is harmless here, since it only makes expr_safe refuse seeds; VALUES,
    // subqueries and the unit pattern add nothing.
    switch (p.kind) {
    case Pattern::Bgp:
        add_bgp_variables(p, out);
        break;
    case Pattern::Join:
        certain(*p.children[0], out);
        certain(*p.children[1], out);
        break;
    // Only the left side counts: OPTIONAL, MINUS, FILTER and BIND never guarantee a binding beyond
    // their first child's.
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
        // A variable is certain after a UNION only when both branches always bind it.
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

} // namespace

bool is_unit(const Rows& seeds) {
    // A single row with every slot 0, which is the identity for join.
    return seeds.size() == 1 &&
           std::all_of(seeds[0].begin(), seeds[0].end(), [](Id id) { return id == 0; });
}

// Join of two multisets; hashes on the variables bound everywhere on both sides.
Rows join(const Rows& left, const Rows& right) {
    // An empty side yields no rows, and a unit side returns the other side unchanged.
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
    // Example: if every left row binds ?x and every right row binds ?x and ?y, common is {x};
    // compatible is still checked on each match because other slots may be bound on only some
    // rows.
    for (std::size_t v = 0; v < left[0].size(); ++v) {
        bool all = std::all_of(left.begin(), left.end(), [&](const Solution& s) { return s[v]; }) &&
                   std::all_of(right.begin(), right.end(), [&](const Solution& s) { return s[v]; });
        if (all) {
            common.push_back(v);
        }
    }
    Rows out;
    if (common.empty()) {
        // With no variable bound on every row of both sides there is nothing to key on, so every
        // pair is tested.
        for (const auto& l : left) {
            for (const auto& r : right) {
                if (compatible(l, r)) {
                    out.push_back(merge(l, r));
                }
            }
        }
        return out;
    }
    // Right rows are indexed by their values on the common variables, and each left row meets only
    // rows with equal keys.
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

Rows Evaluator::pattern(const Pattern& p, const Rows& seeds) {
    ctx_.tick();
    // No incoming rows means nothing can match, so children are skipped.
    if (seeds.empty()) {
        return {};
    }
    switch (p.kind) {
    case Pattern::Unit:
        return seeds;
    case Pattern::Bgp:
        return bgp(p.triples, seeds);
    case Pattern::Join:
        // The right child takes the left child's output as its seeds, so its triple patterns start
        // with those variables already bound.
        return pattern(*p.children[1], pattern(*p.children[0], seeds));
    case Pattern::Union: {
        // Both branches get all seeds and their rows are concatenated, keeping duplicates as a
        // multiset.
        Rows out = pattern(*p.children[0], seeds);
        Rows more = pattern(*p.children[1], seeds);
        out.insert(out.end(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()));
        return out;
    }
    case Pattern::LeftJoin:
        if (!seed_safe(seeds)) {
            // Evaluates the same pattern from the unit row, then joins, so its result is
            // independent of the seeds.
            return join(seeds, pattern(p, {ctx_.unit()}));
        }
        return left_join(p, seeds);
    case Pattern::Minus:
        // The right side is evaluated on its own: MINUS never sees the left side's bindings
        // (SPARQL 1.1, 18.5, Minus), except under EXISTS's substitution.
        if (!seed_safe(seeds)) {
            return join(seeds, pattern(p, {ctx_.unit()}));
        }
        return minus(pattern(*p.children[0], seeds),
                     pattern(*p.children[1], ctx_.substitute ? seeds : Rows{ctx_.unit()}));
    case Pattern::Filter: {
        // When the filter reads only variables the child always binds, evaluating with seeds gives
        // the same outcome as evaluating alone and joining.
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
        // An expression error leaves the variable unbound and keeps the row (SPARQL 1.1,
        // 18.5, Extend).
        for (auto& row : in) {
            // A pointer to this pre-binding copy is exposed through ctx_.bnode_scope only while
            // the expression is evaluated, then cleared.
            const Solution before = row;
            ctx_.bnode_scope = &before;
            fn::Value v = evaluate(*p.expr, row, ctx_);
            ctx_.bnode_scope = nullptr;
            Id id = v ? ctx_.intern(*v) : 0;
            // A seed that already bound the target variable to a different value drops the row;
            // when evaluation gives no value, the row is kept as it was.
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
        // A subquery is evaluated first, on its own (SPARQL 1.1, 18.2.1 and 12).
        Rows sub = select(*p.query, ctx_);
        return join(seeds, sub);
    }
    }
    return {};
}

bool Evaluator::test(const Expr& e, const Solution& row) {
    fn::Value v = evaluate(e, row, ctx_);
    // An evaluation error, or a value with no effective boolean value, counts as false.
    if (!v) {
        return false;
    }
    auto b = fn::ebv(*v);
    return b && *b;
}

// True when every variable the expression reads is bound in each solution of the child.
bool Evaluator::expr_safe(const Expr& e, const Pattern& child) {
    std::set<int> used, bound;
    expr_vars(e, used);
    certain(child, bound);
    return std::all_of(used.begin(), used.end(), [&](int v) { return bound.count(v) > 0; });
}

// OPTIONAL's filter is tested on the merged row, and a left row whose every extension fails
// the filter is kept as it was (SPARQL 1.1, 18.5, LeftJoin).
Rows Evaluator::left_join(const Pattern& p, const Rows& seeds) {
    Rows left = pattern(*p.children[0], seeds);
    Rows out;
    const Pattern& right = *p.children[1];
    // A BGP, or any pattern under substitution, can take one left row as its seed, giving that
    // row's extensions directly; anything else is evaluated once from the unit row and merged with
    // each compatible left row.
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
            // Example: left row {?x=a} extended to {?x=a,?y=1} and {?x=a,?y=2} where the filter
            // keeps only ?y=2 gives one row; if neither passed, {?x=a} alone would be kept.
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

// A left row goes when a right row is compatible with it and shares at least one variable
// with it; rows with disjoint domains never remove each other (SPARQL 1.1, 18.5, Minus).
Rows Evaluator::minus(Rows left, const Rows& right) {
    Rows out;
    for (auto& l : left) {
        bool removed = false;
        for (const auto& r : right) {
            bool shared = false;
            bool ok = true;
            // Stops at the first slot where both rows are bound and differ, since that pair cannot
            // remove the row.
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

Rows Evaluator::values(const Pattern& p) {
    Rows out;
    for (const auto& row : p.rows) {
        // Undefined cells stay 0, so those variables remain unbound in that row.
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

Rows Evaluator::graph(const Pattern& p, const Rows& seeds) {
    // A BGP child can take any seeds directly; other children are evaluated from the unit row and
    // joined.
    if (!seed_safe(seeds) && p.children[0]->kind != Pattern::Bgp) {
        return join(seeds, graph(p, {ctx_.unit()}));
    }
    const Graph* saved = ctx_.active;
    Rows out;
    auto run = [&](Id name, const Graph* g, const Rows& in) {
        ctx_.active = g;
        Rows part = pattern(*p.children[0], in);
        // The active graph is restored after each named graph, so patterns after GRAPH match the
        // graph that was active before.
        ctx_.active = saved;
        for (auto& r : part) {
            if (p.graph.is_var()) {
                r[p.graph.var] = name;
            }
            out.push_back(std::move(r));
        }
    };
    if (!p.graph.is_var()) {
        // Uses find, so a name never seen in the dictionary is not added; only the named graph
        // with a matching Id is searched.
        Id name = ctx_.find(p.graph.term);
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
            // A seed reaches this graph only if it leaves the graph variable unbound or already
            // binds it to this graph; the variable is set before matching so the inner pattern
            // sees it.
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

// Variables give 0; a constant absent from the dictionary sets missing, which makes the whole BGP
// unmatchable. Path endpoints are interned instead, so they can still meet a zero-length path.
Id Evaluator::constant(const Node& n, bool& missing, bool intern) {
    if (n.is_var()) {
        return 0;
    }
    Id id = intern ? ctx_.intern(n.term) : ctx_.find(n.term);
    if (!id) {
        missing = true;
    }
    return id;
}

Rows Evaluator::bgp(const std::vector<TriplePattern>& triples, const Rows& seeds) {
    if (!ctx_.active) {
        return {};
    }
    // The plan depends on which variables the first seed binds.
    const auto& items = plan(triples, seeds[0]);
    if (!items) {
        return {};
    }
    Rows out;
    for (const auto& seed : seeds) {
        // Once the cap is reached, no further seeds start a match.
        if (out.size() >= ctx_.row_cap) {
            break;
        }
        Solution row = seed;
        match_from(*items, 0, row, out);
    }
    return out;
}

std::size_t Evaluator::count(const Pattern& bgp) {
    const auto& items = ctx_.active ? plan(bgp.triples, ctx_.unit()) : std::nullopt;
    if (!items) {
        return 0;
    }
    Solution row = ctx_.unit();
    Rows none;
    // With counting_ set, match_from increments counted_ instead of storing rows, so `none` stays
    // empty and the row cap never stops the count.
    counting_ = true;
    counted_ = 0;
    match_from(*items, 0, row, none);
    counting_ = false;
    return counted_;
}

const std::optional<std::vector<Evaluator::Resolved>>&
Evaluator::plan(const std::vector<TriplePattern>& triples, const Solution& seed) {
    std::vector<bool> bound(seed.size());
    for (std::size_t v = 0; v < seed.size(); ++v) {
        bound[v] = seed[v] != 0;
    }
    // Key: the triple list's address, the active graph and the bound-variable mask. A plan that
    // fails on a missing constant stays cached as empty, so later lookups return no rows at once.
    auto [it, added] = ctx_.plans.try_emplace({&triples, ctx_.active, std::move(bound)});
    if (!added) {
        return it->second;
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
            return it->second;
        }
        items.push_back(r);
    }
    if (items.size() > 1) {
        order_triples(items, seed);
    }
    it->second = std::move(items);
    return it->second;
}

void Evaluator::order_triples(std::vector<Resolved>& items, const Solution& seed) {
    std::set<int> bound;
    for (std::size_t v = 0; v < seed.size(); ++v) {
        if (seed[v]) {
            bound.insert(static_cast<int>(v));
        }
    }
    std::vector<Resolved> ordered;
    // Greedy: each round takes the cheapest remaining triple given what is bound so far, keeping
    // the earlier one on a tie, then marks its variables as bound.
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

double Evaluator::cost(const Resolved& r, const std::set<int>& bound) {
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
        // A path with a constant end is estimated at 100 and one with two free ends at 1e7; a
        // bound subject variable lowers it to 50, and a bound object variable caps it at 100.
        est = (r.s || r.o) ? 100.0 : 1e7;
        if (t.s.is_var() && bound.count(t.s.var)) {
            est = 50;
        }
        if (t.o.is_var() && bound.count(t.o.var)) {
            est = std::min(est, 100.0);
        }
    } else {
        // Example: an estimate of 3000 with the subject variable already bound becomes 3, and 0.03
        // if the object is also bound.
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

Id Evaluator::value_of(const Node& n, Id constant_id, const Solution& row) {
    // A variable reads its current slot, possibly 0, which later acts as a wildcard; a constant
    // uses its resolved Id.
    return n.is_var() ? row[n.var] : constant_id;
}

void Evaluator::match_from(const std::vector<Resolved>& items, std::size_t i, Solution& row,
                           Rows& out) {
    // Each recursion level handles plan item i, and row is mutated in place and restored after
    // every candidate.
    ctx_.tick();
    if (out.size() >= ctx_.row_cap) {
        return;
    }
    if (i == items.size()) {
        if (counting_) {
            ++counted_;
        } else {
            out.push_back(row);
        }
        return;
    }
    const Resolved& r = items[i];
    const TriplePattern& t = *r.t;
    Id s = value_of(t.s, r.s, row);
    Id o = value_of(t.o, r.o, row);
    if (t.path) {
        std::vector<std::pair<Id, Id>> pairs;
        // A path is a pattern of its own, joined afterwards: a node that a variable brings
        // from outside the graph meets only a zero-length path to that same fixed term
        // (SPARQL 1.1, 18.4, ZeroLengthPath).
        auto outside = [&](const Node& n, Id id) {
            // A node counts as outside when it is bound from a variable yet appears as neither
            // subject nor object in the active graph.
            return n.is_var() && id && ctx_.active->estimate(id, 0, 0, 1) == 0 &&
                   ctx_.active->estimate(0, 0, id, 1) == 0;
        };
        if (outside(t.s, s) || outside(t.o, o)) {
            bool zero = t.path->kind == Path::ZeroOrMore || t.path->kind == Path::ZeroOrOne;
            const Node& other = outside(t.s, s) ? t.o : t.s;
            Id node = outside(t.s, s) ? s : o;
            // Produces one (node, node) pair only when the path may have length zero and the other
            // end is a constant equal to that node; otherwise no pair is produced.
            if (zero && !other.is_var() &&
                (other.is_var() ? 0 : (&other == &t.o ? r.o : r.s)) == node) {
                pairs.emplace_back(node, node);
            }
        } else if (s && o && t.s.is_var() && t.o.is_var() && t.s.var == t.o.var) {
            // With the same variable at both ends and already bound, only paths from the node back
            // to itself are asked for.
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
    // Zero slots act as wildcards; returning false once the row cap is reached stops the scan.
    ctx_.active->match(s, p, o, [&](Id a, Id b, Id c) {
        Solution saved = row;
        if (bind(t.s, a, row) && bind(t.p, b, row) && bind(t.o, c, row)) {
            match_from(items, i + 1, row, out);
        }
        row = saved;
        return out.size() < ctx_.row_cap;
    });
}

// Constants always accept, and a bound variable must equal the value; for ?x :p ?x the subject
// binds ?x and the object then has to match it.
bool Evaluator::bind(const Node& n, Id value, Solution& row) {
    if (!n.is_var()) {
        return true;
    }
    if (row[n.var]) {
        return row[n.var] == value;
    }
    row[n.var] = value;
    return true;
}

Context::Context(const Store& s, const ast::Variables& v, const Options& o)
    : store(s), vars(v), options(o), now(now_term()) {}

void Context::check_time() const {
    // Measured on the steady clock, so wall-clock changes do not affect it; a limit of 0 or less
    // never times out.
    if (options.time_limit_seconds > 0 && std::chrono::steady_clock::now() - started_ >
                                              std::chrono::seconds(options.time_limit_seconds)) {
        throw QueryTimeout("the query ran longer than its time limit of " +
                           std::to_string(options.time_limit_seconds) +
                           " s (the setting network/sparql_timeout_seconds) and was stopped");
    }
}

std::string fresh_blank_label() {
    // A single process-wide atomic counter, so labels such as "sparql1" and "sparql2" stay
    // distinct across every Context and thread.
    static std::atomic<unsigned long> counter{0};
    return "sparql" + std::to_string(++counter);
}

Rows evaluate(const Pattern& p, const Rows& seeds, Context& ctx) {
    // A fresh Evaluator is made per call, but plans cached in ctx survive between calls.
    return Evaluator(ctx).pattern(p, seeds);
}

std::size_t count_solutions(const Pattern& bgp, Context& ctx) {
    return Evaluator(ctx).count(bgp);
}

} // namespace varnelo::sparql::eval
