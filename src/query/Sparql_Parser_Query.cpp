/*
 * Parses the SPARQL query forms SELECT, ASK, CONSTRUCT and DESCRIBE into Query objects, and checks
 * SELECT projections against the variables and grouping of the pattern. query dispatches on the
 * leading keyword. Each form reads its dataset clauses and WHERE pattern, then solution_modifier
 * and trailing_values, in the order they appear in the text. select_query serves both top-level
 * and nested SELECTs and ends in check_select, which uses in_scope to collect the variables a
 * pattern can bind. The parser flags aggregates_allowed_ and blank_as_term_ are switched on only
 * around the sub-parses that need them and cleared right after.
 */
#include "query/Sparql_Parser.hpp"

#include <charconv>
#include <limits>

namespace varnelo::sparql::ast {

// Collects into out the variable slots a pattern can bind. For MINUS only children[0] is visited.
// A subquery adds only its projected variables, not those inside its pattern. Kinds not listed
// take the union of all their children.
void in_scope(const Pattern& p, std::set<int>& out) {
    switch (p.kind) {
    case Pattern::Bgp:
        add_bgp_variables(p, out);
        break;
    case Pattern::Minus:
        in_scope(*p.children[0], out);
        break;
    case Pattern::Extend:
        in_scope(*p.children[0], out);
        out.insert(p.var);
        break;
    case Pattern::Values:
        out.insert(p.vars.begin(), p.vars.end());
        break;
    case Pattern::Graph:
        if (p.graph.is_var()) {
            out.insert(p.graph.var);
        }
        in_scope(*p.children[0], out);
        break;
    case Pattern::SubQuery:
        for (const auto& pr : p.query->projection) {
            out.insert(pr.var);
        }
        break;
    default:
        for (const auto& c : p.children) {
            in_scope(*c, out);
        }
    }
}

namespace {

// True if an Aggregate node appears anywhere in the tree, searched depth first.
bool has_aggregate(const Expr& e) {
    if (e.kind == Expr::Aggregate) {
        return true;
    }
    return std::any_of(e.args.begin(), e.args.end(), has_aggregate);
}

// Variables used outside aggregates.
void free_vars(const Expr& e, std::set<int>& out) {
    // Arguments of an aggregate are not free: in COUNT(?x) + ?y only ?y is collected.
    if (e.kind == Expr::Aggregate) {
        return;
    }
    if (e.kind == Expr::Variable) {
        out.insert(e.var);
    }
    for (const auto& a : e.args) {
        free_vars(a, out);
    }
}

} // namespace

// SELECT returns straight from select_query, which reads its own modifiers and VALUES and runs
// check_select. The other forms are built here and share the modifier steps at the end.
std::shared_ptr<Query> Parser::query() {
    if (at_word("SELECT")) {
        auto q = select_query(false);
        return q;
    }
    auto q = std::make_shared<Query>();
    if (accept_word("ASK")) {
        q->form = Form::Ask;
        dataset_clauses(*q);
        accept_word("WHERE");
        q->where = group_graph_pattern();
    } else if (accept_word("CONSTRUCT")) {
        q->form = Form::Construct;
        if (at_punct("{")) {
            next();
            // Template blank nodes are kept as blank terms rather than being turned into hidden
            // variables as they are in a pattern.
            blank_as_term_ = true;
            triples_block(q->construct_template, false);
            blank_as_term_ = false;
            expect("}");
            dataset_clauses(*q);
            accept_word("WHERE");
            q->where = group_graph_pattern();
        } else {
            // Short form CONSTRUCT WHERE { triples }: the pattern doubles as the template, and
            // WHERE is required here.
            dataset_clauses(*q);
            expect_word("WHERE");
            expect("{");
            auto bgp = make_pattern(Pattern::Bgp);
            triples_block(bgp->triples, false);
            expect("}");
            q->construct_template = bgp->triples;
            // While parsing the pattern, blank nodes became hidden variables named _:label. For
            // the template they are turned back into blank terms without the two-character prefix,
            // so slot _:x gives blank x and _:anon3 gives anon3.
            for (auto& t : q->construct_template) {
                for (Node* n : {&t.s, &t.p, &t.o}) {
                    if (n->is_var() && out_.vars.hidden[n->var]) {
                        n->term = Term::blank(out_.vars.names[n->var].substr(2));
                        n->var = -1;
                    }
                }
            }
            q->where = bgp;
        }
    } else {
        expect_word("DESCRIBE");
        q->form = Form::Describe;
        if (accept("*")) {
            q->select_all = true;
        } else {
            // Reads targets until a token that is neither a variable nor an IRI.
            while (peek().kind == Tok::Var || at_iri()) {
                q->describe.push_back(*simple_term());
            }
            if (q->describe.empty()) {
                fail("expected a variable, an IRI or \"*\" after DESCRIBE");
            }
        }
        dataset_clauses(*q);
        // DESCRIBE may have no pattern at all; a Unit pattern is used then.
        if (accept_word("WHERE") || at_punct("{")) {
            q->where = group_graph_pattern();
        } else {
            q->where = make_pattern(Pattern::Unit);
        }
    }
    solution_modifier(*q);
    trailing_values(*q);
    return q;
}

void Parser::dataset_clauses(Query& q) {
    // FROM and FROM NAMED may be mixed in any order until the next token is not FROM.
    while (accept_word("FROM")) {
        if (accept_word("NAMED")) {
            q.from_named.push_back(iri());
        } else {
            q.from.push_back(iri());
        }
    }
}

void Parser::trailing_values(Query& q) {
    if (accept_word("VALUES")) {
        q.values = values_block();
    }
}

// sub is true for a nested SELECT, which takes no dataset clauses.
std::shared_ptr<Query> Parser::select_query(bool sub) {
    expect_word("SELECT");
    auto q = std::make_shared<Query>();
    q->form = Form::Select;
    if (accept_word("DISTINCT")) {
        q->distinct = true;
    } else if (accept_word("REDUCED")) {
        q->reduced = true;
    }
    // Holds the slots already listed, so an (expr AS ?v) cannot reuse one. A repeated plain ?v is
    // not checked against it.
    std::set<int> projected;
    if (accept("*")) {
        q->select_all = true;
    } else {
        for (;;) {
            if (peek().kind == Tok::Var) {
                int v = out_.vars.slot(next().text);
                q->projection.push_back({v, std::nullopt});
            } else if (accept("(")) {
                // Aggregates are allowed only inside the projected expression; the flag is cleared
                // before AS is read.
                aggregates_allowed_ = true;
                Expr e = expression();
                aggregates_allowed_ = false;
                expect_word("AS");
                if (peek().kind != Tok::Var) {
                    fail("expected a variable after AS");
                }
                int v = out_.vars.slot(next().text);
                if (projected.count(v)) {
                    fail("?" + out_.vars.names[v] + " is projected twice");
                }
                expect(")");
                q->projection.push_back({v, std::move(e)});
            } else {
                break;
            }
            // Reached only after a variable or an expression was pushed, so back() exists.
            projected.insert(q->projection.back().var);
        }
        if (q->projection.empty()) {
            fail("expected variables or \"*\" after SELECT");
        }
    }
    if (!sub) {
        dataset_clauses(*q);
    }
    accept_word("WHERE");
    q->where = group_graph_pattern();
    solution_modifier(*q);
    trailing_values(*q);
    // Runs after solution_modifier, so GROUP BY, HAVING and ORDER BY are already filled in.
    check_select(*q);
    return q;
}

// Marks the query grouped if an aggregate appears in the projection, in HAVING or in ORDER BY.
// Then it validates projected variables and expands SELECT *.
void Parser::check_select(Query& q) {
    for (const auto& pr : q.projection) {
        if (pr.expr && has_aggregate(*pr.expr)) {
            q.grouped = true;
        }
    }
    if (!q.having.empty()) {
        q.grouped = true;
    }
    for (const auto& k : q.order_by) {
        if (has_aggregate(k.expr)) {
            q.grouped = true;
        }
    }
    if (q.grouped && q.select_all) {
        fail("SELECT * cannot be used with GROUP BY or aggregates");
    }
    std::set<int> scope;
    in_scope(*q.where, scope);
    std::set<int> group_vars;
    for (const auto& g : q.group_by) {
        // Only grouping keys that carry a variable slot may be projected directly.
        if (g.var >= 0) {
            group_vars.insert(g.var);
        }
    }
    // SPARQL 1.1, 18.2.1 (an expression may not assign a variable of the pattern) and 11.4
    // (a grouped query projects only grouping keys, aggregates and what is built from them).
    std::set<int> defined;
    // Projections are walked in order, so an expression may use a variable defined by an earlier
    // AS but not by a later one. With GROUP BY ?g, SELECT (COUNT(?x) AS ?n) (?n+1 AS ?m) passes,
    // while the reverse order fails on ?n.
    for (const auto& pr : q.projection) {
        if (pr.expr) {
            if (scope.count(pr.var)) {
                fail("?" + out_.vars.names[pr.var] +
                     " is assigned in SELECT but already used in the pattern");
            }
            if (q.grouped) {
                std::set<int> used;
                free_vars(*pr.expr, used);
                for (int v : used) {
                    if (!group_vars.count(v) && !defined.count(v)) {
                        fail("?" + out_.vars.names[v] + " is neither grouped nor aggregated");
                    }
                }
            }
            defined.insert(pr.var);
        } else if (q.grouped && !group_vars.count(pr.var) && !defined.count(pr.var)) {
            fail("?" + out_.vars.names[pr.var] + " is neither grouped nor aggregated");
        }
    }
    // The set is ordered, so SELECT * projects pattern variables in ascending slot order. Hidden
    // slots made for blank nodes and paths are left out.
    if (q.select_all) {
        for (int v : scope) {
            if (!out_.vars.hidden[v]) {
                q.projection.push_back({v, std::nullopt});
            }
        }
    }
}

// Reads GROUP BY, HAVING and ORDER BY in that fixed order, then LIMIT and OFFSET in either order.
void Parser::solution_modifier(Query& q) {
    // Two-token lookahead keeps a lone GROUP or ORDER word from being consumed.
    if (at_word("GROUP") && at_word("BY", 1)) {
        next();
        next();
        q.grouped = true;
        for (;;) {
            Projection g;
            if (peek().kind == Tok::Var) {
                g.var = out_.vars.slot(next().text);
                // A plain ?v key is also stored as a Variable expression, so every key has an
                // expression.
                Expr e;
                e.kind = Expr::Variable;
                e.var = g.var;
                g.expr = e;
            } else if (accept("(")) {
                g.expr = expression();
                if (accept_word("AS")) {
                    if (peek().kind != Tok::Var) {
                        fail("expected a variable after AS");
                    }
                    g.var = out_.vars.slot(next().text);
                }
                expect(")");
            } else if (at_iri() ||
                       (peek().kind == Tok::Word && !at_word("HAVING") && !at_word("ORDER") &&
                        !at_word("LIMIT") && !at_word("OFFSET") && !at_word("VALUES"))) {
                // A bare word other than a following clause keyword starts a function-call
                // constraint such as STR(?x).
                g.expr = constraint();
            } else {
                break;
            }
            q.group_by.push_back(std::move(g));
        }
        if (q.group_by.empty()) {
            fail("expected a grouping condition after GROUP BY");
        }
    }
    if (accept_word("HAVING")) {
        aggregates_allowed_ = true;
        // HAVING takes one or more constraints, read while the next token can begin one.
        do {
            q.having.push_back(constraint());
        } while (at_punct("(") || at_iri() ||
                 (peek().kind == Tok::Word && !at_word("ORDER") && !at_word("LIMIT") &&
                  !at_word("OFFSET") && !at_word("VALUES")));
        aggregates_allowed_ = false;
    }
    if (at_word("ORDER") && at_word("BY", 1)) {
        next();
        next();
        aggregates_allowed_ = true;
        for (;;) {
            OrderKey k;
            if (at_word("ASC") || at_word("DESC")) {
                // iequals makes asc and desc case-insensitive.
                k.descending = iequals(next().text, "DESC");
                expect("(");
                k.expr = expression();
                expect(")");
            } else if (peek().kind == Tok::Var) {
                k.expr.kind = Expr::Variable;
                k.expr.var = out_.vars.slot(next().text);
            } else if (at_punct("(") || at_iri() ||
                       (peek().kind == Tok::Word && !at_word("LIMIT") && !at_word("OFFSET") &&
                        !at_word("VALUES"))) {
                k.expr = constraint();
            } else {
                break;
            }
            q.order_by.push_back(std::move(k));
        }
        aggregates_allowed_ = false;
        if (q.order_by.empty()) {
            fail("expected an ordering condition after ORDER BY");
        }
    }
    // from_chars reports a range error beyond long long, and the end check rejects partial reads.
    // The token is consumed only once parsing succeeds.
    const auto count = [&](const char* keyword) {
        if (peek().kind != Tok::Integer) {
            fail("expected an integer after " + std::string(keyword));
        }
        const std::string& digits = peek().text;
        long long n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (error != std::errc() || end != digits.data() + digits.size()) {
            fail(std::string(keyword) + " " + digits + " is larger than " +
                 std::to_string(std::numeric_limits<long long>::max()));
        }
        next();
        return n;
    };
    // Two rounds allow LIMIT then OFFSET or the reverse. A keyword repeated in the second round
    // overwrites the first value.
    for (int i = 0; i < 2; ++i) {
        if (accept_word("LIMIT")) {
            q.limit = count("LIMIT");
        } else if (accept_word("OFFSET")) {
            q.offset = count("OFFSET");
        }
    }
}

} // namespace varnelo::sparql::ast
