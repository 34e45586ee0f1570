/*
 * Turns the solutions of a query's WHERE pattern into the answer for each query form. select
 * evaluates the pattern, joins the query's trailing VALUES, groups rows and filters groups by
 * HAVING, then assigns projected expressions, sorts, projects, removes duplicates and applies
 * OFFSET and LIMIT. When a lone COUNT(*) or an unordered LIMIT allows it, select counts the
 * solutions or caps how many are found. run_query must call choose_graphs first, since it fixes
 * ctx.active. It then answers ASK directly, turns SELECT rows into named columns, fills CONSTRUCT
 * templates with instantiate, or collects DESCRIBE triples. ctx.group and ctx.bnode_scope are set
 * around each expression and reset afterwards.
 */
#include "query/Sparql_Evaluator.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace varnelo::sparql::eval {

namespace {

// Folds the ids of a group key in order into one hash, seeded with the key's length, then mixes
// high bits into low ones; equal keys always hash alike.
struct IdsHash {
    std::size_t operator()(const std::vector<Id>& ids) const {
        std::size_t h = ids.size();
        for (Id id : ids) {
            h = h * 0x9e3779b97f4a7c15ULL + id;
        }
        return h ^ (h >> 29);
    }
};

// group holds the member rows of a GROUP BY group, shared so that projection, HAVING and ORDER BY
// can all read it after grouping; it stays null for ungrouped queries.
struct Row {
    Solution values;
    std::shared_ptr<Rows> group;
};

// Each row's key is its list of GROUP BY ids, and groups keep the order of their first row. An
// expression that fails yields id 0, so all rows where it fails share one group. The
// representative row binds nothing but the keys stored at g.var, and HAVING and later expressions
// see only that row plus ctx.group.
std::vector<Row> grouped_rows(const ast::Query& q, Rows rows, Context& ctx) {
    std::vector<Row> out;
    if (!q.grouped) {
        for (auto& r : rows) {
            out.push_back({std::move(r), nullptr});
        }
        return out;
    }
    std::unordered_map<std::vector<Id>, std::size_t, IdsHash> index;
    std::vector<std::pair<Solution, std::shared_ptr<Rows>>> groups;
    std::vector<Id> key;
    for (auto& r : rows) {
        key.clear();
        Solution rep = ctx.unit();
        for (const auto& g : q.group_by) {
            Id id = 0;
            if (g.expr->kind == ast::Expr::Variable && g.expr->var >= 0) {
                // A variable's id is the id its value would be interned as.
                id = r[g.expr->var];
            } else if (fn::Value v = evaluate(*g.expr, r, ctx)) {
                // Interning the computed term gives equal values equal ids, so the key compares
                // terms by id.
                id = ctx.intern(*v);
            }
            key.push_back(id);
            if (g.var >= 0) {
                rep[g.var] = id;
            }
        }
        // The new index is groups.size() before the emplace_back below, so index and groups stay
        // in step.
        auto [it, added] = index.try_emplace(key, groups.size());
        if (added) {
            groups.emplace_back(rep, std::make_shared<Rows>());
        }
        groups[it->second].second->push_back(std::move(r));
    }
    // Aggregates without GROUP BY make one group, even of no rows (SPARQL 1.1, 18.2.4.1).
    if (groups.empty() && q.group_by.empty()) {
        groups.emplace_back(ctx.unit(), std::make_shared<Rows>());
    }
    for (auto& [rep, members] : groups) {
        // HAVING aggregates read this group's members; the reset matters because ctx is shared
        // with all later evaluation.
        ctx.group = members.get();
        bool keep = true;
        for (const auto& h : q.having) {
            fn::Value v = evaluate(h, rep, ctx);
            auto b = v ? fn::ebv(*v) : std::nullopt;
            // A HAVING that errors or has no effective boolean value counts as false and drops the
            // group.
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

// SELECT of COUNT(*) alone over a basic graph pattern: how many solutions there are is all the
// answer needs, and counting them spares building a row for each.
bool counts_only(const ast::Query& q) {
    if (q.form != Form::Select || !q.grouped || !q.group_by.empty() || !q.having.empty() ||
        !q.order_by.empty() || q.values || q.where->kind != ast::Pattern::Bgp ||
        q.projection.empty()) {
        return false;
    }
    // all_of holds on an empty list, which is why an empty projection is refused above; every
    // projected COUNT(*) receives the same count.
    return std::all_of(q.projection.begin(), q.projection.end(), [](const ast::Projection& pr) {
        return pr.expr && pr.expr->kind == ast::Expr::Aggregate &&
               pr.expr->aggregation == ast::Expr::Count && pr.expr->star && !pr.expr->distinct;
    });
}

// A negative offset counts as 0 and both ends are clamped to the size, so 10 rows with OFFSET 8
// LIMIT 5 give begin 8 and end min(10, 13) = 10, keeping rows 8 and 9; a negative limit keeps
// everything after the offset.
Rows slice(Rows result, const ast::Query& q) {
    auto begin =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(0LL, q.offset)), result.size());
    auto end = q.limit < 0 ? result.size()
                           : std::min(result.size(), begin + static_cast<std::size_t>(q.limit));
    return Rows(std::make_move_iterator(result.begin() + static_cast<long>(begin)),
                std::make_move_iterator(result.begin() + static_cast<long>(end)));
}

} // namespace

Rows select(const ast::Query& q, Context& ctx) {
    if (counts_only(q)) {
        // The count becomes an integer term interned once and stored in every projected variable;
        // slice still runs, so OFFSET 1 leaves no row.
        const Id n =
            ctx.intern(fn::integer(static_cast<long long>(count_solutions(*q.where, ctx))));
        Solution row = ctx.unit();
        for (const auto& pr : q.projection) {
            row[pr.var] = n;
        }
        return slice({row}, q);
    }
    // Ungrouped, unordered and without DISTINCT, the first OFFSET + LIMIT solutions of a basic
    // graph pattern are all the answer needs; finding the rest could take all memory.
    const bool capped = q.limit >= 0 && q.where->kind == ast::Pattern::Bgp && !q.grouped &&
                        q.order_by.empty() && !q.distinct && !q.reduced && !q.values;
    if (capped) {
        // The basic graph pattern stops after this many solutions: OFFSET 2 LIMIT 3 gives a cap of
        // 5, and slice then drops 2 and keeps 3.
        ctx.row_cap = static_cast<std::size_t>(q.offset) +
                      static_cast<std::size_t>(q.limit); // each at most 2^63 - 1
    }
    Rows rows = evaluate(*q.where, {ctx.unit()}, ctx);
    // Reset at once so VALUES, grouping and every later evaluation run uncapped.
    ctx.row_cap = std::numeric_limits<std::size_t>::max();
    if (q.values) {
        rows = join(rows, evaluate(*q.values, {ctx.unit()}, ctx));
    }
    std::vector<Row> out = grouped_rows(q, std::move(rows), ctx);
    for (auto& r : out) {
        ctx.group = r.group.get();
        // A copy taken before any assignment: BNODE(str) keys its node on this solution, while
        // r.values changes as each projection is assigned and later expressions see earlier
        // results.
        const Solution before = r.values;
        ctx.bnode_scope = &before;
        for (const auto& pr : q.projection) {
            if (pr.expr) {
                fn::Value v = evaluate(*pr.expr, r.values, ctx);
                // A failing expression leaves its variable unbound; the row itself is kept.
                if (v) {
                    r.values[pr.var] = ctx.intern(*v);
                }
            }
        }
        ctx.bnode_scope = nullptr;
        ctx.group = nullptr;
    }
    if (!q.order_by.empty()) {
        // Sort keys are computed once per row, not per comparison; a failed key stays empty and is
        // placed by fn::order.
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
        // Rows that tie keep their order, so the sort is stable; with LIMIT only the rows
        // before the cut are put in order.
        auto before = [&](std::size_t a, std::size_t b) {
            for (std::size_t k = 0; k < q.order_by.size(); ++k) {
                int c = fn::order(keys[a][k], keys[b][k]);
                if (c != 0) {
                    return q.order_by[k].descending ? c > 0 : c < 0;
                }
            }
            return a < b;
        };
        std::size_t wanted = idx.size();
        // DISTINCT and REDUCED drop rows after sorting, so the first OFFSET + LIMIT rows might not
        // be enough and everything is sorted. Without them, 100 rows with OFFSET 10 LIMIT 5 give
        // wanted 15: partial_sort orders 15 indices and the rest are dropped.
        if (q.limit >= 0 && !q.distinct && !q.reduced) {
            wanted = std::min(wanted, static_cast<std::size_t>(std::max(0LL, q.offset)) +
                                          static_cast<std::size_t>(q.limit));
        }
        if (wanted < idx.size()) {
            std::partial_sort(idx.begin(), idx.begin() + static_cast<long>(wanted), idx.end(),
                              before);
            idx.resize(wanted);
        } else {
            std::sort(idx.begin(), idx.end(), before);
        }
        std::vector<Row> sorted;
        sorted.reserve(out.size());
        for (auto i : idx) {
            sorted.push_back(std::move(out[i]));
        }
        out = std::move(sorted);
    }
    Rows result;
    result.reserve(out.size());
    // Only SELECT narrows rows to the projection; CONSTRUCT and DESCRIBE need every variable of
    // the WHERE.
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
    // REDUCED is handled as DISTINCT. The first copy of each solution is kept, so the sorted order
    // holds, and duplicates go before OFFSET and LIMIT count rows.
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
    return slice(std::move(result), q);
}

// SPARQL 1.1, 16.2: a triple with an unbound variable or an illegal term is left out.
void instantiate(const std::vector<TriplePattern>& templ, const Solution& row, Context& ctx,
                 std::vector<Triple>& out, bool fresh_blanks) {
    // Maps each blank label in the template to one fresh label for this call, so a label in
    // several template triples names a single node per solution; with fresh_blanks false, labels
    // stay as written.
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
        // A literal subject or a predicate that is not an IRI cannot form a triple, so that triple
        // is skipped without any error.
        if (!s || !p || !o || s->kind == rdf::TermKind::Literal || p->kind != rdf::TermKind::Iri) {
            continue;
        }
        out.push_back({*s, *p, *o});
    }
}

// graph_for tries the store's graph first, then an empty owned graph when missing_graphs_empty is
// set, then options.load_graph, and throws when none applies. A loaded file's terms go through
// ctx.intern.
void choose_graphs(Context& ctx, const std::vector<std::string>& from,
                   const std::vector<std::string>& from_named) {
    GraphSet& gs = ctx.graphs;
    // owned is not cleared, so graphs built by earlier calls stay alive.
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
        // A single FROM graph is used in place; several are merged by copying all their triples,
        // read with a match on three zeros, into one owned graph.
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
            // The name is interned rather than looked up, because a loaded or empty graph's IRI
            // may be unknown to the store.
            gs.named.emplace_back(ctx.intern(Term::iri(iri)), graph_for(iri));
        }
    }
    // Pattern evaluation and DESCRIBE read ctx.active, so it starts at the default graph.
    ctx.active = gs.default_graph;
}

QueryResult run_query(const ast::Query& q, Context& ctx) {
    choose_graphs(ctx, q.from, q.from_named);
    QueryResult result;
    result.form = q.form;
    if (q.form == Form::Ask) {
        // ASK skips select: projection, order and slicing cannot change whether any solution
        // exists.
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
                // An unbound id 0 becomes an empty cell.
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
        // Constant resources come first, then each row's bound DESCRIBE variables, and with
        // DESCRIBE * every bound variable that is not hidden.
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
        // The done set expands each resource once, so cycles through blank nodes end; with no
        // active graph nothing is described.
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
    // Triples from several rows or resources are compared by their interned ids and kept once, in
    // order of first appearance.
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
