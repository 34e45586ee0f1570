/*
 * Parses SPARQL expressions by recursive descent, with one method per precedence level: ||, &&,
 * comparison and IN, + and -, * and /, unary operators, and primaries. Tighter operators therefore
 * end up deeper in the tree. Nodes are built through make, which calls measure to record the
 * height and refuses a tree taller than max_nesting; expression and unary also hold a Nesting
 * guard against deep recursion. Primaries lead to builtin and aggregate, which use
 * fn::find_builtin and the aggregates table; aggregates are accepted only while
 * aggregates_allowed_ is set.
 */
#include "query/Sparql_Parser.hpp"

namespace varnelo::sparql::ast {

namespace {

// builtin checks this table before fn::find_builtin, so these names are always parsed as
// aggregates.
const std::pair<const char*, Expr::Aggregation> aggregates[] = {
    {"COUNT", Expr::Count},
    {"SUM", Expr::Sum},
    {"MIN", Expr::Min},
    {"MAX", Expr::Max},
    {"AVG", Expr::Avg},
    {"SAMPLE", Expr::Sample},
    {"GROUP_CONCAT", Expr::GroupConcat}};

} // namespace

Expr Parser::make(Expr::Kind k, std::vector<Expr> args) {
    Expr e;
    e.kind = k;
    e.args = std::move(args);
    measure(e);
    return e;
}

// Height is one more than the tallest child, and an EXISTS pattern counts as a child. A child
// already at max_nesting is refused.
void Parser::measure(Expr& e) const {
    int below = e.pattern ? e.pattern->height : 0;
    for (const Expr& a : e.args) {
        below = std::max(below, a.height);
    }
    if (below >= max_nesting) {
        too_deep();
    }
    e.height = below + 1;
}

Expr Parser::function_call(std::string iri) {
    Expr e = make(Expr::Function, arg_list(true));
    e.function = std::move(iri);
    return e;
}

// The loop builds left-associatively: a || b || c becomes Or(Or(a, b), c).
Expr Parser::expression() {
    Nesting nesting(*this);
    Expr left = and_expression();
    while (accept("||")) {
        left = make(Expr::Or, operands(std::move(left), and_expression()));
    }
    return left;
}

Expr Parser::and_expression() {
    Expr left = relational();
    while (accept("&&")) {
        left = make(Expr::And, operands(std::move(left), relational()));
    }
    return left;
}

// At most one comparison operator is taken, so a second one is left unread for the caller.
Expr Parser::relational() {
    Expr left = additive();
    using fn::Comparison;
    static const std::pair<const char*, Comparison> ops[] = {
        {"=", Comparison::Equal},      {"!=", Comparison::NotEqual},
        {"<", Comparison::Less},       {">", Comparison::Greater},
        {"<=", Comparison::LessEqual}, {">=", Comparison::GreaterEqual}};
    for (const auto& [op, comparison] : ops) {
        if (accept(op)) {
            Expr e = make(Expr::Compare, operands(std::move(left), additive()));
            e.comparison = comparison;
            return e;
        }
    }
    bool negated = false;
    // NOT is consumed only when IN follows it, leaving NOT EXISTS for builtin.
    if (at_word("NOT") && at_word("IN", 1)) {
        next();
        negated = true;
    }
    if (accept_word("IN")) {
        std::vector<Expr> args{std::move(left)};
        // "()" lexes as one Nil token, so "?x IN ()" builds an In node whose only argument is ?x.
        if (peek().kind == Tok::Nil) {
            next();
        } else {
            expect("(");
            args.push_back(expression());
            while (accept(",")) {
                args.push_back(expression());
            }
            expect(")");
        }
        return make(negated ? Expr::NotIn : Expr::In, std::move(args));
    }
    return left;
}

Expr Parser::additive() {
    Expr left = multiplicative();
    for (;;) {
        if (at_punct("+") || at_punct("-")) {
            // Because the lexer never folds a sign into a number, "?a -1" parses as a subtraction.
            bool plus = next().text == "+";
            left = make(plus ? Expr::Add : Expr::Subtract,
                        operands(std::move(left), multiplicative()));
        } else {
            return left;
        }
    }
}

Expr Parser::multiplicative() {
    Expr left = unary();
    for (;;) {
        if (accept("*")) {
            left = make(Expr::Multiply, operands(std::move(left), unary()));
        } else if (accept("/")) {
            left = make(Expr::Divide, operands(std::move(left), unary()));
        } else {
            return left;
        }
    }
}

// This method guards its own depth, because a run such as "!!!!x" recurses here without passing
// through expression.
Expr Parser::unary() {
    Nesting nesting(*this);
    if (accept("!")) {
        return make(Expr::Not, operands(unary()));
    }
    if (accept("+")) {
        return make(Expr::Plus, operands(unary()));
    }
    if (accept("-")) {
        return make(Expr::Negate, operands(unary()));
    }
    return primary();
}

Expr Parser::constant(Term t) {
    Expr e;
    e.kind = Expr::Constant;
    e.value = std::move(t);
    return e;
}

Expr Parser::primary() {
    const Token& t = peek();
    // Parentheses add no node; the inner expression is returned as is.
    if (accept("(")) {
        Expr e = expression();
        expect(")");
        return e;
    }
    if (t.kind == Tok::Var) {
        Expr e;
        e.kind = Expr::Variable;
        e.var = out_.vars.slot(next().text);
        return e;
    }
    if (at_literal()) {
        return constant(literal());
    }
    // An IRI followed by "(" or "()" is a function call; otherwise it is a constant.
    if (at_iri()) {
        std::string name = iri();
        if (peek().kind == Tok::Nil || at_punct("(")) {
            return function_call(std::move(name));
        }
        return constant(Term::iri(name));
    }
    // Any other word is taken as a function name, and builtin fails if it is unknown.
    if (t.kind == Tok::Word) {
        return builtin();
    }
    fail("expected an expression");
}

// Returns an empty list for "()"; otherwise reads one or more comma-separated expressions.
std::vector<Expr> Parser::arg_list(bool allow_distinct) {
    std::vector<Expr> args;
    if (peek().kind == Tok::Nil) {
        next();
        return args;
    }
    expect("(");
    if (allow_distinct) {
        // Only custom aggregates take DISTINCT, and none is defined; accept and ignore it.
        accept_word("DISTINCT");
    }
    args.push_back(expression());
    while (accept(",")) {
        args.push_back(expression());
    }
    expect(")");
    return args;
}

Expr Parser::builtin() {
    std::string name = upper(peek().text);
    if (name == "NOT" && at_word("EXISTS", 1)) {
        next();
        next();
        // The pattern is attached after make, so measure runs again to include its height.
        Expr e = make(Expr::NotExists, {});
        e.pattern = group_graph_pattern();
        measure(e);
        return e;
    }
    if (name == "EXISTS") {
        next();
        Expr e = make(Expr::Exists, {});
        e.pattern = group_graph_pattern();
        measure(e);
        return e;
    }
    for (const auto& [keyword, aggregation] : aggregates) {
        if (name == keyword) {
            return aggregate(aggregation);
        }
    }
    const fn::Builtin* builtin = fn::find_builtin(name);
    if (!builtin) {
        fail("unknown function " + peek().text);
    }
    next();
    // A function that takes no arguments must be followed by "()".
    if (builtin->max_args == 0 && peek().kind != Tok::Nil) {
        fail("expected \"()\" after " + name);
    }
    Expr e = make(Expr::Builtin, arg_list(false));
    e.builtin = builtin;
    // Arity is checked after parsing, so the error reports the function name after its arguments
    // have been read.
    if (e.args.size() < builtin->min_args || e.args.size() > builtin->max_args) {
        fail("wrong number of arguments to " + name);
    }
    if (builtin->variable_arg && e.args[0].kind != Expr::Variable) {
        fail(name + " takes a variable");
    }
    return e;
}

Expr Parser::aggregate(Expr::Aggregation aggregation) {
    if (!aggregates_allowed_) {
        fail("aggregate " + upper(peek().text) + " is not allowed here");
    }
    next();
    Expr e = make(Expr::Aggregate, {});
    e.aggregation = aggregation;
    expect("(");
    e.distinct = accept_word("DISTINCT");
    // The flag is cleared while the argument is read, so an aggregate nested inside another, as in
    // SUM(COUNT(?x)), fails; it is set again afterwards.
    aggregates_allowed_ = false;
    // The star is accepted only for COUNT.
    if (aggregation == Expr::Count && accept("*")) {
        e.star = true;
    } else {
        e.args.push_back(expression());
    }
    if (aggregation == Expr::GroupConcat && accept(";")) {
        expect_word("SEPARATOR");
        expect("=");
        if (peek().kind != Tok::String) {
            fail("expected a string after SEPARATOR =");
        }
        e.separator = next().text;
    }
    aggregates_allowed_ = true;
    expect(")");
    // The argument was pushed after make, so the height is measured again.
    measure(e);
    return e;
}

} // namespace varnelo::sparql::ast
