#pragma once

// The pattern evaluator behind eval::evaluate, shared by Sparql_Eval.cpp (patterns, joins and
// basic graph patterns) and Sparql_Eval_Paths.cpp (property paths).

#include "query/Sparql_Eval.hpp"

#include <functional>
#include <set>
#include <unordered_set>
#include <vector>

namespace varnelo::sparql::eval {

using ast::Expr;
using ast::Node;
using ast::Path;
using ast::Pattern;
using ast::TriplePattern;

bool is_unit(const Rows& seeds);

// Join of two multisets.
Rows join(const Rows& left, const Rows& right);

// Evaluation pushes rows down into patterns instead of evaluating each operand on its own and
// joining the results, as the algebra is written (SPARQL 1.1, 18.5). `pattern(p, seeds)`
// returns Join(seeds, eval(p)): each seed row carries the bindings made so far and a child
// pattern starts from them, so a basic graph pattern looks up only the triples that agree with
// what is already bound, and a Join is its right side evaluated on the rows of its left side.
//
// A seed must not change what an operator sees, though. FILTER and BIND may read a variable
// their child leaves unbound, OPTIONAL keeps a left row whose extension fails, MINUS and GRAPH
// decide on the child's own bindings: where a seed could show through, the operator starts
// from the unit row (the empty solution, one row) and its result is joined with the seeds
// afterwards (`seed_safe`, `expr_safe`). The one exception is EXISTS, whose pattern is
// evaluated with the outer row substituted into every part of it (SPARQL 1.1, 18.6,
// "substitute"): there every operator takes the seeds as they come (`Context::substitute`).
class Evaluator {
public:
    explicit Evaluator(Context& ctx) : ctx_(ctx) {}
    Rows pattern(const Pattern& p, const Rows& seeds);
    // How many solutions a basic graph pattern has, found without building them.
    std::size_t count(const Pattern& bgp);
    bool test(const Expr& e, const Solution& row);

private:
    bool seed_safe(const Rows& seeds) const { return ctx_.substitute || is_unit(seeds); }
    static bool expr_safe(const Expr& e, const Pattern& child);
    Rows left_join(const Pattern& p, const Rows& seeds);
    static Rows minus(Rows left, const Rows& right);
    Rows values(const Pattern& p);
    Rows graph(const Pattern& p, const Rows& seeds);

    // ---- basic graph patterns ----
    using Resolved = ResolvedTriple;
    Id constant(const Node& n, bool& missing, bool intern);
    Rows bgp(const std::vector<TriplePattern>& triples, const Rows& seeds);
    const std::optional<std::vector<Resolved>>& plan(const std::vector<TriplePattern>& triples,
                                                     const Solution& seed);
    void order_triples(std::vector<Resolved>& items, const Solution& seed);
    double cost(const Resolved& r, const std::set<int>& bound);
    static Id value_of(const Node& n, Id constant_id, const Solution& row);
    void match_from(const std::vector<Resolved>& items, std::size_t i, Solution& row, Rows& out);
    static bool bind(const Node& n, Id value, Solution& row);

    // ---- property paths ----
    using PairFn = std::function<void(Id, Id)>;
    void all_nodes(std::vector<Id>& out);
    void path(const Path& p, Id s, Id o, const PairFn& f);
    void sequence(const Path& p, std::size_t i, Id s, Id o, const PairFn& f);
    void negated(const Path& p, Id s, Id o, const PairFn& f);
    void reach(const Path& step, Id start, bool reverse, std::unordered_set<Id>& seen,
               std::vector<Id>& order);
    void closure(const Path& p, Id s, Id o, const PairFn& f);

    Context& ctx_;
    bool counting_ = false; // match_from counts solutions instead of keeping them
    std::size_t counted_ = 0;
};

} // namespace varnelo::sparql::eval
