/*
 * Executes parsed SPARQL Update operations against a Store. run_update makes one Updater and runs
 * the operations in order, each seeing what the earlier ones changed. run() lets SILENT swallow
 * only the Updater's own Failure, so other errors still stop the request. Pattern-based operations
 * evaluate their WHERE part through the evaluator's Context and turn the templates into concrete
 * triples per solution. They then apply all deletions before all insertions, while the other
 * operations work directly on the store's graphs.
 */
#include "query/Sparql_Eval.hpp"

#include <map>

namespace varnelo::sparql::eval {

namespace {

using ast::GraphRef;
using ast::UpdateOp;

// Marks the errors an operation's SILENT flag may hide; other exceptions, such as the dictionary's
// size limit, pass through run() untouched.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Updater {
public:
    Updater(Store& store, const ast::Variables& vars, const Options& options, std::string base)
        : store_(store), vars_(vars), options_(options), base_(std::move(base)) {}

    void run(const UpdateOp& op) {
        try {
            apply(op);
        } catch (const Failure&) {
            if (!op.silent) {
                throw;
            }
        }
    }

private:
    // Interns rather than looks up, so it can grow the dictionary.
    Id iri_id(const std::string& iri) { return store_.dict.intern(Term::iri(iri)); }

    Graph& target(const std::string& graph) {
        if (graph.empty()) {
            return store_.default_graph;
        }
        // operator[] creates an empty named graph when none exists, so writing to a new graph
        // brings it into being.
        return store_.named[iri_id(graph)];
    }

    Graph* existing(const GraphRef& ref) {
        if (ref.kind == GraphRef::Default) {
            return &store_.default_graph;
        }
        // find() returns 0 for an IRI never interned, so no graph can exist for it, and nothing is
        // created.
        Id id = store_.dict.find(Term::iri(ref.iri));
        return id ? store_.graph(id) : nullptr;
    }

    std::string graph_of(const ast::Quad& q, const Solution& row, Context& ctx,
                         const std::string& with) {
        // Default-graph quads go to the WITH graph, or to the default graph when `with` is empty.
        if (q.in_default()) {
            return with;
        }
        if (q.graph.is_var()) {
            Id id = row[q.graph.var];
            // A variable graph bound to anything but an IRI is treated like an unbound one.
            if (!id || ctx.term(id).kind != rdf::TermKind::Iri) {
                return "\x01"; // unbound graph: the quad is skipped
            }
            return ctx.term(id).value;
        }
        return q.graph.term.value;
    }

    // Quads of a template for one solution, grouped by graph.
    void collect(const std::vector<ast::Quad>& quads, const Solution& row, Context& ctx,
                 const std::string& with, std::vector<std::pair<std::string, Triple>>& out) {
        // Ordered by graph name, so the output is grouped by graph.
        std::map<std::string, std::vector<ast::TriplePattern>> by_graph;
        for (const auto& q : quads) {
            by_graph[graph_of(q, row, ctx, with)].push_back(q.triple);
        }
        // One instantiation of all the quads, so a blank node is the same across graphs.
        std::vector<ast::TriplePattern> all;
        std::vector<std::string> graphs;
        for (const auto& [g, ts] : by_graph) {
            for (const auto& t : ts) {
                all.push_back(t);
                graphs.push_back(g);
            }
        }
        // Each call maps the template's blank labels to fresh ones, once per solution and
        // template, so every solution gets new blank nodes while a label repeated in the template
        // stays one node.
        std::map<std::string, std::string> blanks;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Quads whose graph came out unbound yield nothing.
            if (graphs[i] == "\x01") {
                continue;
            }
            std::vector<Triple> one;
            ast::TriplePattern t = all[i];
            for (ast::Node* n : {&t.s, &t.p, &t.o}) {
                if (!n->is_var() && n->term.kind == rdf::TermKind::Blank) {
                    auto [it, added] = blanks.try_emplace(n->term.value, std::string());
                    if (added) {
                        it->second = fresh_blank_label();
                    }
                    n->term = Term::blank(it->second);
                }
            }
            // Whatever triples instantiate produces for this pattern are tagged with the quad's
            // graph.
            instantiate({t}, row, ctx, one, false);
            for (auto& tr : one) {
                out.emplace_back(graphs[i], std::move(tr));
            }
        }
    }

    void insert(const std::string& graph, const Triple& t) {
        target(graph).insert(store_.dict.intern(t.subject), store_.dict.intern(t.predicate),
                             store_.dict.intern(t.object));
    }

    void remove(const std::string& graph, const Triple& t) {
        // Looks up without creating: a missing graph or a never-interned term means the triple
        // cannot be present, and removing never grows the dictionary.
        Graph* g = graph.empty() ? &store_.default_graph : nullptr;
        if (!g) {
            Id id = store_.dict.find(Term::iri(graph));
            g = id ? store_.graph(id) : nullptr;
        }
        Id s = store_.dict.find(t.subject), p = store_.dict.find(t.predicate),
           o = store_.dict.find(t.object);
        if (g && s && p && o) {
            g->erase(s, p, o);
        }
    }

    // Turns the quads of DELETE WHERE into the WHERE pattern they stand for.
    static ast::PatternPtr quads_pattern(const std::vector<ast::Quad>& quads) {
        // E.g. quads A in the default graph, B in <g> and C in ?g give Join(Join(BGP{A}, GRAPH
        // <g>{B}), GRAPH ?g{C}); all default-graph triples share one basic pattern.
        auto group = std::make_shared<ast::Pattern>();
        group->kind = ast::Pattern::Bgp;
        std::vector<ast::PatternPtr> parts;
        for (const auto& q : quads) {
            if (q.in_default()) {
                group->triples.push_back(q.triple);
                continue;
            }
            auto g = std::make_shared<ast::Pattern>();
            g->kind = ast::Pattern::Graph;
            g->graph = q.graph;
            auto bgp = std::make_shared<ast::Pattern>();
            bgp->kind = ast::Pattern::Bgp;
            bgp->triples.push_back(q.triple);
            g->children.push_back(bgp);
            parts.push_back(g);
        }
        ast::PatternPtr result = group;
        for (auto& p : parts) {
            auto j = std::make_shared<ast::Pattern>();
            j->kind = ast::Pattern::Join;
            j->children = {result, p};
            result = j;
        }
        return result;
    }

    void modify(const UpdateOp& op, const ast::PatternPtr& where) {
        Context ctx(store_, vars_, options_);
        ctx.base_iri = base_;
        ctx.missing_graphs_empty = true;
        const std::vector<std::string>& from = op.using_default;
        if (op.using_default.empty() && op.using_named.empty()) {
            // WITH only changes the default graph; every named graph stays visible.
            choose_graphs(ctx, {}, {});
            if (!op.with.empty()) {
                // target() creates the WITH graph if it is absent, so WITH on a new IRI reads an
                // empty graph but still receives the insertions.
                ctx.graphs.default_graph = &target(op.with);
                ctx.active = ctx.graphs.default_graph;
            }
        } else {
            // With USING, the dataset comes from USING alone; WITH still decides where
            // default-graph template quads go, through op.with in collect().
            choose_graphs(ctx, from, op.using_named);
        }
        // Evaluation starts from the single empty solution.
        Rows rows = evaluate(*where, {ctx.unit()}, ctx);
        std::vector<std::pair<std::string, Triple>> removals, additions;
        for (const auto& row : rows) {
            collect(op.remove, row, ctx, op.with, removals);
            collect(op.insert, row, ctx, op.with, additions);
        }
        // All solutions become triples before any change, so the update cannot alter its own WHERE
        // result; deletions come first, so a triple both deleted and inserted remains.
        for (const auto& [g, t] : removals) {
            remove(g, t);
        }
        for (const auto& [g, t] : additions) {
            insert(g, t);
        }
    }

    void data(const UpdateOp& op) {
        Context ctx(store_, vars_, options_);
        ctx.base_iri = base_;
        ctx.missing_graphs_empty = true;
        Solution none;
        std::vector<std::pair<std::string, Triple>> triples;
        // With an empty solution and no WITH graph, default-graph quads go to the default graph.
        collect(op.kind == UpdateOp::InsertData ? op.insert : op.remove, none, ctx, "", triples);
        for (const auto& [g, t] : triples) {
            if (op.kind == UpdateOp::InsertData) {
                insert(g, t);
            } else {
                remove(g, t);
            }
        }
    }

    void copy_graph(const Graph& from, Graph& to) {
        // Ids are copied as they are, since both graphs share the store's dictionary; the source
        // is read completely before the target is touched.
        std::vector<Graph::Key> keys;
        from.match(0, 0, 0, [&](Id s, Id p, Id o) {
            keys.push_back({s, p, o});
            return true;
        });
        for (const auto& k : keys) {
            to.insert(k[0], k[1], k[2]);
        }
    }

    void transfer(const UpdateOp& op) {
        // Same default graph, or same IRI: the store is left unchanged once the source is known to
        // exist.
        bool same = op.from.kind == op.target.kind &&
                    (op.from.kind == GraphRef::Default || op.from.iri == op.target.iri);
        Graph* from = existing(op.from);
        // The source must exist even when it equals the target.
        if (!from) {
            throw Failure("graph <" + op.from.iri + "> does not exist");
        }
        if (same) {
            return;
        }
        Graph& to =
            op.target.kind == GraphRef::Default ? store_.default_graph : target(op.target.iri);
        from = existing(op.from);
        // COPY and MOVE replace the target's content; ADD keeps it.
        if (op.kind != UpdateOp::Add) {
            to.clear();
        }
        copy_graph(*from, to);
        if (op.kind == UpdateOp::Move) {
            // MOVE empties the default graph, but removes a named source graph entirely.
            if (op.from.kind == GraphRef::Default) {
                store_.default_graph.clear();
            } else {
                store_.named.erase(store_.dict.find(Term::iri(op.from.iri)));
            }
        }
    }

    void clear(const UpdateOp& op) {
        bool drop = op.kind == UpdateOp::Drop;
        const GraphRef& ref = op.target;
        if (ref.kind == GraphRef::Default || ref.kind == GraphRef::All) {
            store_.default_graph.clear();
        }
        if (ref.kind == GraphRef::Named || ref.kind == GraphRef::All) {
            // DROP removes every named graph; CLEAR keeps them, emptied.
            if (drop) {
                store_.named.clear();
            } else {
                for (auto& [id, g] : store_.named) {
                    g.clear();
                }
            }
        }
        // A single named graph must exist for both CLEAR and DROP.
        if (ref.kind == GraphRef::Iri) {
            Id id = store_.dict.find(Term::iri(ref.iri));
            Graph* g = id ? store_.graph(id) : nullptr;
            if (!g) {
                throw Failure("graph <" + ref.iri + "> does not exist");
            }
            if (drop) {
                store_.named.erase(id);
            } else {
                g->clear();
            }
        }
    }

    void apply(const UpdateOp& op) {
        switch (op.kind) {
        case UpdateOp::InsertData:
        case UpdateOp::DeleteData:
            data(op);
            return;
        case UpdateOp::DeleteWhere: {
            // DELETE WHERE runs as a modify whose delete template is also its WHERE pattern.
            UpdateOp m = op;
            m.kind = UpdateOp::Modify;
            modify(m, quads_pattern(op.remove));
            return;
        }
        case UpdateOp::Modify:
            modify(op, op.where);
            return;
        case UpdateOp::Load: {
            rdf::ParsedGraph parsed;
            try {
                // A missing loader throws a Failure inside the try; since Failure is a
                // runtime_error, it too is reported with the LOAD prefix.
                parsed = options_.load_graph ? options_.load_graph(op.source)
                                             : throw Failure("LOAD is not available here");
            } catch (const std::runtime_error& e) {
                throw Failure(std::string("LOAD <") + op.source + "> failed: " + e.what());
            }
            // A target IRI is created if absent; otherwise the triples go to the default graph.
            Graph& g =
                op.target.kind == GraphRef::Iri ? target(op.target.iri) : store_.default_graph;
            for (const auto& t : parsed.triples) {
                g.insert(store_.dict.intern(t.subject), store_.dict.intern(t.predicate),
                         store_.dict.intern(t.object));
            }
            return;
        }
        case UpdateOp::Clear:
        case UpdateOp::Drop:
            clear(op);
            return;
        case UpdateOp::Create: {
            // The IRI is interned even when the graph then turns out to exist.
            Id id = iri_id(op.target.iri);
            if (store_.graph(id)) {
                throw Failure("graph <" + op.target.iri + "> already exists");
            }
            store_.named[id];
            return;
        }
        case UpdateOp::Add:
        case UpdateOp::Move:
        case UpdateOp::Copy:
            transfer(op);
            return;
        }
    }

    Store& store_;
    const ast::Variables& vars_;
    const Options& options_;
    std::string base_;
};

} // namespace

void run_update(Store& store, const ast::Parsed& parsed, const Options& options) {
    Updater u(store, parsed.vars, options, parsed.base);
    // A non-silent failure stops the loop, with the earlier operations already applied.
    for (const auto& op : parsed.updates) {
        u.run(op);
    }
}

} // namespace varnelo::sparql::eval
