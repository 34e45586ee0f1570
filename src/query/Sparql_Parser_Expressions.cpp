#include "query/Sparql_Parser.hpp"

#include <map>

namespace varnelo::sparql::ast {

namespace {

const std::set<std::string> builtin_names = {
    "STR",       "LANG",      "LANGMATCHES", "DATATYPE",  "BOUND",    "IRI",
    "URI",       "BNODE",     "RAND",        "ABS",       "CEIL",     "FLOOR",
    "ROUND",     "CONCAT",    "STRLEN",      "UCASE",     "LCASE",    "ENCODE_FOR_URI",
    "CONTAINS",  "STRSTARTS", "STRENDS",     "STRBEFORE", "STRAFTER", "YEAR",
    "MONTH",     "DAY",       "HOURS",       "MINUTES",   "SECONDS",  "TIMEZONE",
    "TZ",        "NOW",       "UUID",        "STRUUID",   "MD5",      "SHA1",
    "SHA256",    "SHA384",    "SHA512",      "COALESCE",  "IF",       "STRLANG",
    "STRDT",     "SAMETERM",  "ISIRI",       "ISURI",     "ISBLANK",  "ISLITERAL",
    "ISNUMERIC", "REGEX",     "SUBSTR",      "REPLACE"};

const std::set<std::string> aggregate_names = {"COUNT", "SUM",    "MIN",         "MAX",
                                               "AVG",   "SAMPLE", "GROUP_CONCAT"};

} // namespace

Expr Parser::make(Expr::Kind k, std::vector<Expr> args, std::string name) {
    Expr e;
    e.kind = k;
    e.args = std::move(args);
    e.name = std::move(name);
    return e;
}

Expr Parser::expression() {
    Expr left = and_expression();
    while (accept("||")) {
        left = make(Expr::Or, {std::move(left), and_expression()});
    }
    return left;
}

Expr Parser::and_expression() {
    Expr left = relational();
    while (accept("&&")) {
        left = make(Expr::And, {std::move(left), relational()});
    }
    return left;
}

Expr Parser::relational() {
    Expr left = additive();
    static const std::pair<const char*, Expr::Kind> ops[] = {
        {"=", Expr::Equal},   {"!=", Expr::NotEqual},  {"<", Expr::Less},
        {">", Expr::Greater}, {"<=", Expr::LessEqual}, {">=", Expr::GreaterEqual}};
    for (const auto& [op, kind] : ops) {
        if (accept(op)) {
            return make(kind, {std::move(left), additive()});
        }
    }
    bool negated = false;
    if (at_word("NOT") && at_word("IN", 1)) {
        next();
        negated = true;
    }
    if (accept_word("IN")) {
        std::vector<Expr> args{std::move(left)};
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
            bool plus = next().text == "+";
            left = make(plus ? Expr::Add : Expr::Subtract, {std::move(left), multiplicative()});
        } else {
            return left;
        }
    }
}

Expr Parser::multiplicative() {
    Expr left = unary();
    for (;;) {
        if (accept("*")) {
            left = make(Expr::Multiply, {std::move(left), unary()});
        } else if (accept("/")) {
            left = make(Expr::Divide, {std::move(left), unary()});
        } else {
            return left;
        }
    }
}

Expr Parser::unary() {
    if (accept("!")) {
        return make(Expr::Not, {unary()});
    }
    if (accept("+")) {
        return make(Expr::Plus, {unary()});
    }
    if (accept("-")) {
        return make(Expr::Negate, {unary()});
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
    if (at_iri()) {
        std::string name = iri();
        if (peek().kind == Tok::Nil || at_punct("(")) {
            Expr call = make(Expr::Function, arg_list(true), name);
            return call;
        }
        return constant(Term::iri(name));
    }
    if (t.kind == Tok::Word) {
        return builtin();
    }
    fail("expected an expression");
}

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
        Expr e = make(Expr::NotExists, {});
        e.pattern = group_graph_pattern();
        return e;
    }
    if (name == "EXISTS") {
        next();
        Expr e = make(Expr::Exists, {});
        e.pattern = group_graph_pattern();
        return e;
    }
    if (aggregate_names.count(name)) {
        if (!aggregates_allowed_) {
            fail("aggregate " + name + " is not allowed here");
        }
        next();
        Expr e = make(Expr::Aggregate, {}, name);
        expect("(");
        e.distinct = accept_word("DISTINCT");
        aggregates_allowed_ = false;
        if (name == "COUNT" && accept("*")) {
            e.star = true;
        } else {
            e.args.push_back(expression());
        }
        if (name == "GROUP_CONCAT" && accept(";")) {
            expect_word("SEPARATOR");
            expect("=");
            if (peek().kind != Tok::String) {
                fail("expected a string after SEPARATOR =");
            }
            e.separator = next().text;
        }
        aggregates_allowed_ = true;
        expect(")");
        return e;
    }
    if (!builtin_names.count(name)) {
        fail("unknown function " + peek().text);
    }
    next();
    if (name == "URI") {
        name = "IRI";
    }
    if (name == "BNODE" && peek().kind == Tok::Nil) {
        next();
        return make(Expr::Builtin, {}, name);
    }
    if (name == "RAND" || name == "NOW" || name == "UUID" || name == "STRUUID") {
        if (peek().kind != Tok::Nil) {
            fail("expected \"()\" after " + name);
        }
        next();
        return make(Expr::Builtin, {}, name);
    }
    Expr e = make(Expr::Builtin, arg_list(false), name);
    static const std::map<std::string, std::pair<std::size_t, std::size_t>> arity = {
        {"REGEX", {2, 3}},     {"SUBSTR", {2, 3}},      {"REPLACE", {3, 4}},  {"CONCAT", {0, 99}},
        {"COALESCE", {0, 99}}, {"IF", {3, 3}},          {"STRLANG", {2, 2}},  {"STRDT", {2, 2}},
        {"SAMETERM", {2, 2}},  {"LANGMATCHES", {2, 2}}, {"CONTAINS", {2, 2}}, {"STRSTARTS", {2, 2}},
        {"STRENDS", {2, 2}},   {"STRBEFORE", {2, 2}},   {"STRAFTER", {2, 2}}, {"BNODE", {1, 1}}};
    auto it = arity.find(name);
    std::pair<std::size_t, std::size_t> range =
        it == arity.end() ? std::pair<std::size_t, std::size_t>{1, 1} : it->second;
    if (e.args.size() < range.first || e.args.size() > range.second) {
        fail("wrong number of arguments to " + name);
    }
    if (name == "BOUND" && e.args[0].kind != Expr::Variable) {
        fail("BOUND takes a variable");
    }
    return e;
}

} // namespace varnelo::sparql::ast
