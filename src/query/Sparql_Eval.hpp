#pragma once

#include "query/Sparql_Ast.hpp"
#include "query/Sparql_Functions.hpp"
#include "query/Sparql_Store.hpp"

#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace varnelo::sparql::eval {

using Solution = std::vector<Id>;
using Rows = std::vector<Solution>;

// The graphs one query or update operation sees.
struct GraphSet {
    const Graph* default_graph = nullptr;
    std::vector<std::pair<Id, const Graph*>> named;
    std::vector<std::unique_ptr<Graph>> owned; // merged FROM graphs and loaded files
};

// One triple of a basic graph pattern, its fixed terms looked up in the dictionary.
struct ResolvedTriple {
    const ast::TriplePattern* t;
    Id s = 0, p = 0, o = 0; // constants; 0 for variables
    bool missing = false;   // a constant that no triple can hold
};

struct Context {
    Context(const Store& store, const ast::Variables& vars, const Options& options);

    const Store& store;
    const ast::Variables& vars;
    const Options& options;
    GraphSet graphs;
    const Graph* active = nullptr;
    bool substitute = false; // inside EXISTS: outer bindings reach every nested pattern
    const Rows* group = nullptr;
    bool missing_graphs_empty = false;     // USING a graph the store lacks reads it as empty
    std::string base_iri;                  // the text's BASE, for IRI()
    const Solution* bnode_scope = nullptr; // BNODE(str) gives one node per string and solution
    Term now;
    std::map<std::pair<Solution, std::string>, std::string> bnodes;
    // Basic graph patterns in join order, planned once for each pattern, graph and set of
    // variables the seeds bind: OPTIONAL and EXISTS evaluate their pattern once per row, and
    // planning costs more than a lookup. No value: a constant that no triple holds.
    using PlanKey = std::tuple<const void*, const Graph*, std::vector<bool>>;
    std::map<PlanKey, std::optional<std::vector<ResolvedTriple>>> plans;
    // A basic graph pattern stops after this many solutions (set while the WHERE of a query
    // whose LIMIT needs no more is evaluated).
    std::size_t row_cap = std::numeric_limits<std::size_t>::max();

    // Called at every step of evaluation; looks at the clock only now and then.
    void tick() {
        if ((++ticks_ & 1023U) == 0) {
            check_time();
        }
    }

    // The store's id of a term, or an id of this query's own: what a query computes (BIND,
    // VALUES, aggregates, a graph read for FROM) lives as long as the query, so running
    // queries in a long session leaves the store's dictionary as it was.
    Id intern(const Term& t) {
        if (Id id = store.dict.find(t)) {
            return id;
        }
        return local_.intern(t) | local_bit;
    }
    // 0 when neither the store nor this query knows the term.
    Id find(const Term& t) const {
        if (Id id = store.dict.find(t)) {
            return id;
        }
        Id id = local_.find(t);
        return id ? id | local_bit : 0;
    }
    const Term& term(Id id) const {
        return id & local_bit ? local_.term(id & ~local_bit) : store.dict.term(id);
    }
    Solution unit() const { return Solution(vars.names.size(), 0); }

private:
    void check_time() const;

    static constexpr Id local_bit = Dictionary::max_size;
    Dictionary local_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    unsigned ticks_ = 0;
};

// Fresh blank node labels that no parsed file uses.
std::string fresh_blank_label();

// The graphs named by FROM/FROM NAMED (or USING), or the whole store when none is named.
void choose_graphs(Context& ctx, const std::vector<std::string>& from,
                   const std::vector<std::string>& from_named);

Rows evaluate(const ast::Pattern& p, const Rows& seeds, Context& ctx);
fn::Value evaluate(const ast::Expr& e, const Solution& row, Context& ctx);
// The number of solutions of a basic graph pattern.
std::size_t count_solutions(const ast::Pattern& bgp, Context& ctx);

// SELECT rows after projection, ordering and slicing (every form's WHERE part).
Rows select(const ast::Query& q, Context& ctx);

// Instantiates a template for one solution: blank nodes fresh per solution, triples with an
// unbound or misplaced term skipped.
void instantiate(const std::vector<ast::TriplePattern>& templ, const Solution& row, Context& ctx,
                 std::vector<Triple>& out, bool fresh_blanks = true);

QueryResult run_query(const ast::Query& q, Context& ctx);

} // namespace varnelo::sparql::eval

namespace varnelo::sparql::eval {

// Applies every operation in order; a failing operation that is not SILENT throws.
void run_update(Store& store, const ast::Parsed& parsed, const Options& options);

} // namespace varnelo::sparql::eval
