/*
 * Builds the algebra tree for group graph patterns. group_graph_pattern reads one braced group
 * from left to right and folds each element into the running pattern `group`: triple blocks,
 * GRAPH, VALUES and nested groups are joined to it, OPTIONAL, MINUS and BIND wrap it as their left
 * child, and FILTERs are collected and applied to the whole group at the end. join drops Unit
 * operands and merges adjacent BGPs. Nodes built here are passed to measure, which keeps heights
 * current and refuses depth past max_nesting. bgp_id_ is advanced at group boundaries and around
 * each element other than triples.
 */
#include "query/Sparql_Parser.hpp"

namespace varnelo::sparql::ast {

PatternPtr Parser::make_pattern(Pattern::Kind k, std::vector<PatternPtr> children) {
    auto p = std::make_shared<Pattern>();
    p->kind = k;
    p->children = std::move(children);
    measure(*p);
    return p;
}

// Height covers the pattern's expression, its non-null children and, for a subquery, its WHERE
// pattern, projection and GROUP BY expressions, HAVING conditions and ORDER BY keys.
void Parser::measure(Pattern& p) const {
    int below = p.expr ? p.expr->height : 0;
    for (const auto& child : p.children) {
        // A LeftJoin is created with a null right child that is filled in afterwards.
        if (child) {
            below = std::max(below, child->height);
        }
    }
    if (p.query) {
        const Query& q = *p.query;
        below = std::max(below, q.where->height);
        for (const auto& list : {&q.projection, &q.group_by}) {
            for (const Projection& item : *list) {
                below = std::max(below, item.expr ? item.expr->height : 0);
            }
        }
        for (const Expr& e : q.having) {
            below = std::max(below, e.height);
        }
        for (const OrderKey& key : q.order_by) {
            below = std::max(below, key.expr.height);
        }
    }
    if (below >= max_nesting) {
        too_deep();
    }
    p.height = below + 1;
}

// Unit is the identity for join. Two BGPs merge into a copy of the left one that receives the
// right one's triples, leaving both inputs unchanged.
PatternPtr Parser::join(PatternPtr left, PatternPtr right) const {
    if (left->kind == Pattern::Unit) {
        return right;
    }
    if (right->kind == Pattern::Unit) {
        return left;
    }
    if (left->kind == Pattern::Bgp && right->kind == Pattern::Bgp) {
        auto merged = std::make_shared<Pattern>(*left);
        merged->triples.insert(merged->triples.end(), right->triples.begin(), right->triples.end());
        return merged;
    }
    auto p = std::make_shared<Pattern>();
    p->kind = Pattern::Join;
    p->children = {std::move(left), std::move(right)};
    measure(*p);
    return p;
}

PatternPtr Parser::group_graph_pattern() {
    Nesting nesting(*this);
    expect("{");
    ++bgp_id_;
    // A group that starts with SELECT holds only that subquery and must close right after it.
    if (at_word("SELECT")) {
        auto p = make_pattern(Pattern::SubQuery);
        p->query = select_query(true);
        measure(*p);
        expect("}");
        ++bgp_id_;
        return p;
    }
    PatternPtr group = make_pattern(Pattern::Unit);
    std::vector<Expr> filters;
    for (;;) {
        std::vector<TriplePattern> triples;
        // An empty triple block adds no BGP.
        triples_block(triples, true);
        if (!triples.empty()) {
            auto bgp = make_pattern(Pattern::Bgp);
            bgp->triples = std::move(triples);
            group = join(group, bgp);
        }
        if (accept("}")) {
            break;
        }
        if (accept_word("FILTER")) {
            filters.push_back(constraint());
        } else if (accept_word("OPTIONAL")) {
            ++bgp_id_;
            PatternPtr inner = group_graph_pattern();
            // The LeftJoin is measured again at 1142, once its right side is set.
            auto lj = make_pattern(Pattern::LeftJoin, {group, nullptr});
            // The optional part's own filter becomes the LeftJoin's condition, so it sees the
            // left side's bindings (SPARQL 1.1, 18.2.2.6).
            if (inner->kind == Pattern::Filter) {
                lj->expr = inner->expr;
                lj->children[1] = inner->children[0];
            } else {
                lj->children[1] = inner;
            }
            measure(*lj);
            group = lj;
        } else if (accept_word("MINUS")) {
            ++bgp_id_;
            // Everything read so far becomes the left operand of MINUS.
            group = make_pattern(Pattern::Minus, {group, group_graph_pattern()});
        } else if (accept_word("GRAPH")) {
            ++bgp_id_;
            auto g = make_pattern(Pattern::Graph);
            auto name = simple_term();
            // Only a variable or an IRI may name the graph; a literal or blank node fails.
            if (!name || !(name->is_var() || name->term.kind == rdf::TermKind::Iri)) {
                fail("expected a variable or IRI after GRAPH");
            }
            g->graph = *name;
            g->children.push_back(group_graph_pattern());
            group = join(group, g);
        } else if (accept_word("SERVICE")) {
            fail("SERVICE is not supported: queries run on local data only");
        } else if (accept_word("BIND")) {
            ++bgp_id_;
            expect("(");
            Expr e = expression();
            expect_word("AS");
            if (peek().kind != Tok::Var) {
                fail("expected a variable after AS");
            }
            int v = out_.vars.slot(next().text);
            expect(")");
            // SPARQL 1.1, 18.2.1: BIND may not assign a variable the group already binds.
            std::set<int> scope;
            // Only what precedes the BIND is checked. For example, "{ ?s ?p ?o BIND(1 AS ?o) }"
            // fails, while a variable bound only later in the group is accepted.
            in_scope(*group, scope);
            if (scope.count(v)) {
                fail("BIND assigns ?" + out_.vars.names[v] + ", which is already in scope");
            }
            auto ext = make_pattern(Pattern::Extend, {group});
            ext->var = v;
            ext->expr = std::move(e);
            measure(*ext);
            group = ext;
        } else if (accept_word("VALUES")) {
            ++bgp_id_;
            group = join(group, values_block());
        } else if (at_punct("{")) {
            ++bgp_id_;
            PatternPtr first = group_graph_pattern();
            if (at_word("UNION")) {
                // A chain builds left-associatively: {A} UNION {B} UNION {C} becomes
                // Union(Union(A, B), C).
                while (accept_word("UNION")) {
                    first = make_pattern(Pattern::Union, {first, group_graph_pattern()});
                }
            }
            group = join(group, first);
            ++bgp_id_;
        } else {
            fail("expected a triple pattern or \"}\"");
        }
        // A dot between elements is optional.
        accept(".");
    }
    // A FILTER holds for the whole group it appears in, wherever it is written (SPARQL 1.1,
    // 5.2.2 and 18.2.2.7).
    if (!filters.empty()) {
        // Filters are combined with And in the order written, so FILTER(a) followed by FILTER(b)
        // gives Filter(And(a, b)) over the group.
        auto f = make_pattern(Pattern::Filter, {group});
        Expr all = std::move(filters[0]);
        for (std::size_t i = 1; i < filters.size(); ++i) {
            all = make(Expr::And, operands(std::move(all), std::move(filters[i])));
        }
        f->expr = std::move(all);
        measure(*f);
        group = f;
    }
    return group;
}

// FILTER takes a bracketed expression, a function call, or a built-in such as EXISTS without extra
// parentheses.
Expr Parser::constraint() {
    if (at_punct("(")) {
        next();
        Expr e = expression();
        expect(")");
        return e;
    }
    if (at_iri()) {
        return function_call(iri());
    }
    if (peek().kind == Tok::Word) {
        return builtin();
    }
    fail("expected a constraint");
}

PatternPtr Parser::values_block() {
    auto p = make_pattern(Pattern::Values);
    bool single = false;
    if (peek().kind == Tok::Var) {
        // In the single-variable form each value is its own row, so "VALUES ?x { 1 2 }" gives two
        // rows.
        single = true;
        p->vars.push_back(out_.vars.slot(next().text));
    } else if (peek().kind == Tok::Nil) {
        next();
    } else {
        expect("(");
        while (peek().kind == Tok::Var) {
            p->vars.push_back(out_.vars.slot(next().text));
        }
        expect(")");
    }
    expect("{");
    while (!accept("}")) {
        std::vector<std::optional<Term>> row;
        // Only IRIs, literals and UNDEF are accepted; UNDEF becomes an empty optional.
        auto value = [&]() -> std::optional<Term> {
            if (accept_word("UNDEF")) {
                return std::nullopt;
            }
            if (at_iri()) {
                return Term::iri(iri());
            }
            if (at_literal()) {
                return literal();
            }
            fail("expected a value or UNDEF");
        };
        if (single) {
            row.push_back(value());
        } else if (peek().kind == Tok::Nil) {
            next();
        } else {
            expect("(");
            while (!accept(")")) {
                row.push_back(value());
            }
        }
        // For example, "(?a ?b) { (1) }" fails with "1 values for 2 variables"; a "()" row fits
        // only an empty variable list.
        if (row.size() != p->vars.size()) {
            fail("a VALUES row has " + std::to_string(row.size()) + " values for " +
                 std::to_string(p->vars.size()) + " variables");
        }
        p->rows.push_back(std::move(row));
    }
    return p;
}

} // namespace varnelo::sparql::ast
