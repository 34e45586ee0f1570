#include "query/Sparql_Ast.hpp"
#include "query/Sparql_Iri.hpp"
#include "query/Sparql_Lexer.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace varnelo::sparql::ast {

int Variables::slot(const std::string& name, bool is_hidden) {
    int found = find(name);
    if (found >= 0) {
        return found;
    }
    names.push_back(name);
    hidden.push_back(is_hidden);
    return static_cast<int>(names.size()) - 1;
}

int Variables::find(const std::string& name) const {
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

namespace {

using lex::Tok;
using lex::Token;

const std::string xsd = "http://www.w3.org/2001/XMLSchema#";
const std::string rdf_ns = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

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

// Variables a pattern binds, as far as scoping rules are concerned.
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

bool has_aggregate(const Expr& e) {
    if (e.kind == Expr::Aggregate) {
        return true;
    }
    return std::any_of(e.args.begin(), e.args.end(), has_aggregate);
}

// Variables used outside aggregates.
void free_vars(const Expr& e, std::set<int>& out) {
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

class Parser {
public:
    Parser(std::string_view text, const std::vector<rdf::Namespace>& prefixes, std::string base)
        : toks_(lex::tokenize(text)), base_(std::move(base)) {
        for (const auto& ns : prefixes) {
            prefixes_[ns.prefix] = ns.uri;
        }
    }

    Parsed run() {
        prologue();
        if (at_word("SELECT") || at_word("CONSTRUCT") || at_word("DESCRIBE") || at_word("ASK")) {
            out_.query = query();
            if (peek().kind != Tok::End) {
                fail("unexpected text after the query");
            }
        } else {
            out_.is_update = true;
            update();
        }
        out_.base = base_;
        return std::move(out_);
    }

private:
    // ---- tokens ----
    const Token& peek(std::size_t k = 0) const {
        return toks_[std::min(pos_ + k, toks_.size() - 1)];
    }
    const Token& next() {
        const Token& t = peek();
        if (pos_ < toks_.size() - 1) {
            ++pos_;
        }
        return t;
    }
    [[noreturn]] void fail(const std::string& what) const {
        const Token& t = peek();
        std::string near = t.kind == Tok::End ? "end of text" : "\"" + t.text + "\"";
        throw SyntaxError(what + " (at " + near + ")", t.line, t.column);
    }
    bool at_word(std::string_view w, std::size_t k = 0) const {
        return peek(k).kind == Tok::Word && iequals(peek(k).text, w);
    }
    bool at_punct(std::string_view p, std::size_t k = 0) const {
        return peek(k).kind == Tok::Punct && peek(k).text == p;
    }
    bool accept_word(std::string_view w) {
        if (at_word(w)) {
            next();
            return true;
        }
        return false;
    }
    bool accept(std::string_view p) {
        if (at_punct(p)) {
            next();
            return true;
        }
        return false;
    }
    void expect(std::string_view p) {
        if (!accept(p)) {
            fail("expected \"" + std::string(p) + "\"");
        }
    }
    void expect_word(std::string_view w) {
        if (!accept_word(w)) {
            fail("expected " + std::string(w));
        }
    }

    // ---- prologue and IRIs ----
    void prologue() {
        for (;;) {
            if (accept_word("BASE")) {
                if (peek().kind != Tok::Iri) {
                    fail("expected an IRI after BASE");
                }
                base_ = resolve_iri(base_, next().text);
            } else if (accept_word("PREFIX")) {
                if (peek().kind != Tok::PrefixedName || !peek().text.empty()) {
                    fail("expected a prefix name ending in \":\" after PREFIX");
                }
                std::string name = next().prefix;
                if (peek().kind != Tok::Iri) {
                    fail("expected an IRI for prefix " + name);
                }
                prefixes_[name] = resolve_iri(base_, next().text);
            } else {
                return;
            }
        }
    }

    std::string iri_of(const Token& t) {
        if (t.kind == Tok::Iri) {
            return resolve_iri(base_, t.text);
        }
        auto it = prefixes_.find(t.prefix);
        if (it == prefixes_.end()) {
            --pos_;
            fail("prefix \"" + t.prefix + ":\" is not declared");
        }
        return it->second + t.text;
    }
    bool at_iri() const { return peek().kind == Tok::Iri || peek().kind == Tok::PrefixedName; }
    std::string iri() {
        if (!at_iri()) {
            fail("expected an IRI");
        }
        return iri_of(next());
    }

    // ---- terms ----
    Node var_node(const std::string& name) { return Node{out_.vars.slot(name), {}}; }

    Node blank_node(const std::string& label) {
        if (blank_as_term_) {
            if (label.empty()) {
                return Node{-1, Term::blank("b" + std::to_string(++anon_))};
            }
            return Node{-1, Term::blank(label)};
        }
        if (label.empty()) {
            return Node{out_.vars.slot("_:anon" + std::to_string(++anon_), true), {}};
        }
        auto [it, added] = blank_bgp_.try_emplace(label, bgp_id_);
        if (!added && it->second != bgp_id_) {
            fail("blank node _:" + label + " is used in two basic graph patterns");
        }
        return Node{out_.vars.slot("_:" + label, true), {}};
    }

    std::string number_text(const Token& t, bool negative) {
        return (negative ? "-" : "") + t.text;
    }

    Term numeric(const Token& t, bool negative) {
        const char* type = t.kind == Tok::Integer   ? "integer"
                           : t.kind == Tok::Decimal ? "decimal"
                                                    : "double";
        return Term::literal(number_text(t, negative), xsd + type);
    }

    bool at_literal() const {
        Tok k = peek().kind;
        return k == Tok::String || k == Tok::Integer || k == Tok::Decimal || k == Tok::Double ||
               at_word("true") || at_word("false") ||
               ((at_punct("+") || at_punct("-")) &&
                (peek(1).kind == Tok::Integer || peek(1).kind == Tok::Decimal ||
                 peek(1).kind == Tok::Double));
    }

    Term literal() {
        if (peek().kind == Tok::String) {
            std::string lexical = next().text;
            if (peek().kind == Tok::LangTag) {
                return Term::literal(lexical, "", next().text);
            }
            if (accept("^^")) {
                std::string dt = iri();
                if (dt == xsd + "string") {
                    dt.clear();
                }
                return Term::literal(lexical, dt);
            }
            return Term::literal(lexical);
        }
        if (accept_word("true")) {
            return Term::literal("true", xsd + "boolean");
        }
        if (accept_word("false")) {
            return Term::literal("false", xsd + "boolean");
        }
        bool negative = false;
        if (at_punct("+") || at_punct("-")) {
            negative = next().text == "-";
        }
        const Token& t = next();
        if (t.kind != Tok::Integer && t.kind != Tok::Decimal && t.kind != Tok::Double) {
            --pos_;
            fail("expected a literal");
        }
        return numeric(t, negative);
    }

    // VarOrTerm (no collections or property lists).
    std::optional<Node> simple_term() {
        const Token& t = peek();
        if (t.kind == Tok::Var) {
            if (!allow_vars_) {
                fail("variables are not allowed here");
            }
            return var_node(next().text);
        }
        if (at_iri()) {
            return Node{-1, Term::iri(iri())};
        }
        if (t.kind == Tok::Blank) {
            if (no_blanks_) {
                fail("blank nodes are not allowed here");
            }
            return blank_node(next().text);
        }
        if (t.kind == Tok::Anon) {
            if (no_blanks_) {
                fail("blank nodes are not allowed here");
            }
            next();
            return blank_node("");
        }
        if (t.kind == Tok::Nil) {
            next();
            return Node{-1, Term::iri(rdf_ns + "nil")};
        }
        if (at_literal()) {
            return Node{-1, literal()};
        }
        return std::nullopt;
    }

    // ---- triples (with paths when `paths_`) ----
    void triples_block(std::vector<TriplePattern>& out, bool paths) {
        for (;;) {
            if (!triples_same_subject(out, paths)) {
                return;
            }
            if (!accept(".")) {
                return;
            }
        }
    }

    bool triples_same_subject(std::vector<TriplePattern>& out, bool paths) {
        if (at_punct("[") || at_punct("(")) {
            Node subject = triples_node(out, paths);
            property_list(subject, out, paths, false);
            return true;
        }
        auto subject = simple_term();
        if (!subject) {
            return false;
        }
        property_list(*subject, out, paths, true);
        return true;
    }

    Node triples_node(std::vector<TriplePattern>& out, bool paths) {
        if (no_blanks_) {
            fail("blank nodes are not allowed here");
        }
        if (accept("[")) {
            Node b = blank_node("");
            property_list(b, out, paths, true);
            expect("]");
            return b;
        }
        expect("(");
        std::vector<Node> items;
        while (!accept(")")) {
            if (peek().kind == Tok::End) {
                fail("unterminated collection");
            }
            items.push_back(graph_node(out, paths));
        }
        Node head{-1, Term::iri(rdf_ns + "nil")};
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            Node cell = blank_node("");
            out.push_back({cell, Node{-1, Term::iri(rdf_ns + "first")}, nullptr, *it});
            out.push_back({cell, Node{-1, Term::iri(rdf_ns + "rest")}, nullptr, head});
            head = cell;
        }
        return head;
    }

    Node graph_node(std::vector<TriplePattern>& out, bool paths) {
        if (at_punct("[") || at_punct("(")) {
            return triples_node(out, paths);
        }
        auto n = simple_term();
        if (!n) {
            fail("expected an RDF term");
        }
        return *n;
    }

    void property_list(const Node& subject, std::vector<TriplePattern>& out, bool paths,
                       bool required) {
        bool first = true;
        for (;;) {
            bool is_verb = peek().kind == Tok::Var || at_iri() || at_word("a") ||
                           (paths && (at_punct("^") || at_punct("!") || at_punct("(")));
            if (!is_verb) {
                if (first && required) {
                    fail("expected a predicate");
                }
                return;
            }
            first = false;
            Node pred;
            std::shared_ptr<Path> path;
            if (peek().kind == Tok::Var) {
                if (!allow_vars_) {
                    fail("variables are not allowed here");
                }
                pred = var_node(next().text);
            } else if (paths) {
                Path p = path_alternative();
                if (p.kind == Path::Link) {
                    pred = Node{-1, p.iri};
                } else {
                    path = std::make_shared<Path>(std::move(p));
                }
            } else if (accept_word("a")) {
                pred = Node{-1, Term::iri(rdf_ns + "type")};
            } else {
                pred = Node{-1, Term::iri(iri())};
            }
            do {
                Node object = graph_node(out, paths);
                add_triple(out, subject, pred, path, object);
            } while (accept(","));
            while (accept(";")) {
            }
            if (!(peek().kind == Tok::Var || at_iri() || at_word("a") ||
                  (paths && (at_punct("^") || at_punct("!") || at_punct("("))))) {
                return;
            }
        }
    }

    void add_triple(std::vector<TriplePattern>& out, const Node& s, const Node& p,
                    const std::shared_ptr<Path>& path, const Node& o) {
        if (!path) {
            out.push_back({s, p, nullptr, o});
            return;
        }
        if (path->kind == Path::Inverse && path->parts[0].kind == Path::Link) {
            out.push_back({o, Node{-1, path->parts[0].iri}, nullptr, s});
            return;
        }
        if (path->kind == Path::Sequence) {
            Node from = s;
            for (std::size_t i = 0; i < path->parts.size(); ++i) {
                Node to = i + 1 == path->parts.size()
                              ? o
                              : Node{out_.vars.slot("_:path" + std::to_string(++anon_), true), {}};
                const Path& part = path->parts[i];
                if (part.kind == Path::Link) {
                    add_triple(out, from, Node{-1, part.iri}, nullptr, to);
                } else {
                    add_triple(out, from, {}, std::make_shared<Path>(part), to);
                }
                from = to;
            }
            return;
        }
        out.push_back({s, {}, path, o});
    }

    Path path_alternative() {
        Path first = path_sequence();
        if (!at_punct("|")) {
            return first;
        }
        Path alt{Path::Alternative, {}, {std::move(first)}, {}};
        while (accept("|")) {
            alt.parts.push_back(path_sequence());
        }
        return alt;
    }

    Path path_sequence() {
        Path first = path_elt_or_inverse();
        if (!at_punct("/")) {
            return first;
        }
        Path seq{Path::Sequence, {}, {std::move(first)}, {}};
        while (accept("/")) {
            seq.parts.push_back(path_elt_or_inverse());
        }
        return seq;
    }

    Path path_elt_or_inverse() {
        if (accept("^")) {
            return Path{Path::Inverse, {}, {path_elt()}, {}};
        }
        return path_elt();
    }

    Path path_elt() {
        Path primary = path_primary();
        if (at_punct("*") || at_punct("+") || at_punct("?")) {
            std::string m = next().text;
            Path::Kind k = m == "*"   ? Path::ZeroOrMore
                           : m == "+" ? Path::OneOrMore
                                      : Path::ZeroOrOne;
            return Path{k, {}, {std::move(primary)}, {}};
        }
        return primary;
    }

    Term path_iri() {
        if (accept_word("a")) {
            return Term::iri(rdf_ns + "type");
        }
        return Term::iri(iri());
    }

    Path path_primary() {
        if (accept("(")) {
            Path p = path_alternative();
            expect(")");
            return p;
        }
        if (accept("!")) {
            Path neg{Path::Negated, {}, {}, {}};
            auto one = [&] {
                bool inverse = accept("^");
                neg.negated.emplace_back(path_iri(), inverse);
            };
            if (peek().kind == Tok::Nil) {
                next();
            } else if (accept("(")) {
                one();
                while (accept("|")) {
                    one();
                }
                expect(")");
            } else {
                one();
            }
            return neg;
        }
        return Path{Path::Link, path_iri(), {}, {}};
    }

    // ---- expressions ----
    Expr make(Expr::Kind k, std::vector<Expr> args, std::string name = {}) {
        Expr e;
        e.kind = k;
        e.args = std::move(args);
        e.name = std::move(name);
        return e;
    }

    Expr expression() {
        Expr left = and_expression();
        while (accept("||")) {
            left = make(Expr::Or, {std::move(left), and_expression()});
        }
        return left;
    }

    Expr and_expression() {
        Expr left = relational();
        while (accept("&&")) {
            left = make(Expr::And, {std::move(left), relational()});
        }
        return left;
    }

    Expr relational() {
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

    Expr additive() {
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

    Expr multiplicative() {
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

    Expr unary() {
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

    Expr constant(Term t) {
        Expr e;
        e.kind = Expr::Constant;
        e.value = std::move(t);
        return e;
    }

    Expr primary() {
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

    std::vector<Expr> arg_list(bool allow_distinct) {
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

    Expr builtin() {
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
            {"REGEX", {2, 3}},       {"SUBSTR", {2, 3}},    {"REPLACE", {3, 4}},
            {"CONCAT", {0, 99}},     {"COALESCE", {0, 99}}, {"IF", {3, 3}},
            {"STRLANG", {2, 2}},     {"STRDT", {2, 2}},     {"SAMETERM", {2, 2}},
            {"LANGMATCHES", {2, 2}}, {"CONTAINS", {2, 2}},  {"STRSTARTS", {2, 2}},
            {"STRENDS", {2, 2}},     {"STRBEFORE", {2, 2}}, {"STRAFTER", {2, 2}},
            {"BNODE", {1, 1}}};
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

    // ---- graph patterns ----
    PatternPtr make_pattern(Pattern::Kind k, std::vector<PatternPtr> children = {}) {
        auto p = std::make_shared<Pattern>();
        p->kind = k;
        p->children = std::move(children);
        return p;
    }

    static PatternPtr join(PatternPtr left, PatternPtr right) {
        if (left->kind == Pattern::Unit) {
            return right;
        }
        if (right->kind == Pattern::Unit) {
            return left;
        }
        if (left->kind == Pattern::Bgp && right->kind == Pattern::Bgp) {
            auto merged = std::make_shared<Pattern>(*left);
            merged->triples.insert(merged->triples.end(), right->triples.begin(),
                                   right->triples.end());
            return merged;
        }
        auto p = std::make_shared<Pattern>();
        p->kind = Pattern::Join;
        p->children = {std::move(left), std::move(right)};
        return p;
    }

    PatternPtr group_graph_pattern() {
        expect("{");
        ++bgp_id_;
        if (at_word("SELECT")) {
            auto p = make_pattern(Pattern::SubQuery);
            p->query = select_query(true);
            expect("}");
            ++bgp_id_;
            return p;
        }
        PatternPtr group = make_pattern(Pattern::Unit);
        std::vector<Expr> filters;
        for (;;) {
            std::vector<TriplePattern> triples;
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
                auto lj = make_pattern(Pattern::LeftJoin, {group, nullptr});
                if (inner->kind == Pattern::Filter) {
                    lj->expr = inner->expr;
                    lj->children[1] = inner->children[0];
                } else {
                    lj->children[1] = inner;
                }
                group = lj;
            } else if (accept_word("MINUS")) {
                ++bgp_id_;
                group = make_pattern(Pattern::Minus, {group, group_graph_pattern()});
            } else if (accept_word("GRAPH")) {
                ++bgp_id_;
                auto g = make_pattern(Pattern::Graph);
                auto name = simple_term();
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
                std::set<int> scope;
                in_scope(*group, scope);
                if (scope.count(v)) {
                    fail("BIND assigns ?" + out_.vars.names[v] + ", which is already in scope");
                }
                auto ext = make_pattern(Pattern::Extend, {group});
                ext->var = v;
                ext->expr = std::move(e);
                group = ext;
            } else if (accept_word("VALUES")) {
                ++bgp_id_;
                group = join(group, values_block());
            } else if (at_punct("{")) {
                ++bgp_id_;
                PatternPtr first = group_graph_pattern();
                if (at_word("UNION")) {
                    while (accept_word("UNION")) {
                        first = make_pattern(Pattern::Union, {first, group_graph_pattern()});
                    }
                }
                group = join(group, first);
                ++bgp_id_;
            } else {
                fail("expected a triple pattern or \"}\"");
            }
            accept(".");
        }
        if (!filters.empty()) {
            auto f = make_pattern(Pattern::Filter, {group});
            Expr all = std::move(filters[0]);
            for (std::size_t i = 1; i < filters.size(); ++i) {
                all = make(Expr::And, {std::move(all), std::move(filters[i])});
            }
            f->expr = std::move(all);
            group = f;
        }
        return group;
    }

    Expr constraint() {
        if (at_punct("(")) {
            next();
            Expr e = expression();
            expect(")");
            return e;
        }
        if (at_iri()) {
            std::string name = iri();
            return make(Expr::Function, arg_list(true), name);
        }
        if (peek().kind == Tok::Word) {
            return builtin();
        }
        fail("expected a constraint");
    }

    PatternPtr values_block() {
        auto p = make_pattern(Pattern::Values);
        bool single = false;
        if (peek().kind == Tok::Var) {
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
            if (row.size() != p->vars.size()) {
                fail("a VALUES row has " + std::to_string(row.size()) + " values for " +
                     std::to_string(p->vars.size()) + " variables");
            }
            p->rows.push_back(std::move(row));
        }
        return p;
    }

    // ---- queries ----
    std::shared_ptr<Query> query() {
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
                blank_as_term_ = true;
                triples_block(q->construct_template, false);
                blank_as_term_ = false;
                expect("}");
                dataset_clauses(*q);
                accept_word("WHERE");
                q->where = group_graph_pattern();
            } else {
                dataset_clauses(*q);
                expect_word("WHERE");
                expect("{");
                auto bgp = make_pattern(Pattern::Bgp);
                triples_block(bgp->triples, false);
                expect("}");
                q->construct_template = bgp->triples;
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
                while (peek().kind == Tok::Var || at_iri()) {
                    q->describe.push_back(*simple_term());
                }
                if (q->describe.empty()) {
                    fail("expected a variable, an IRI or \"*\" after DESCRIBE");
                }
            }
            dataset_clauses(*q);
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

    void dataset_clauses(Query& q) {
        while (accept_word("FROM")) {
            if (accept_word("NAMED")) {
                q.from_named.push_back(iri());
            } else {
                q.from.push_back(iri());
            }
        }
    }

    void trailing_values(Query& q) {
        if (accept_word("VALUES")) {
            q.values = values_block();
        }
    }

    std::shared_ptr<Query> select_query(bool sub) {
        expect_word("SELECT");
        auto q = std::make_shared<Query>();
        q->form = Form::Select;
        if (accept_word("DISTINCT")) {
            q->distinct = true;
        } else if (accept_word("REDUCED")) {
            q->reduced = true;
        }
        std::set<int> projected;
        if (accept("*")) {
            q->select_all = true;
        } else {
            for (;;) {
                if (peek().kind == Tok::Var) {
                    int v = out_.vars.slot(next().text);
                    q->projection.push_back({v, std::nullopt});
                } else if (accept("(")) {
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
        check_select(*q);
        return q;
    }

    void check_select(Query& q) {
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
            if (g.var >= 0) {
                group_vars.insert(g.var);
            }
        }
        std::set<int> defined;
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
        if (q.select_all) {
            for (int v : scope) {
                if (!out_.vars.hidden[v]) {
                    q.projection.push_back({v, std::nullopt});
                }
            }
        }
    }

    void solution_modifier(Query& q) {
        if (at_word("GROUP") && at_word("BY", 1)) {
            next();
            next();
            q.grouped = true;
            for (;;) {
                Projection g;
                if (peek().kind == Tok::Var) {
                    g.var = out_.vars.slot(next().text);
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
        for (int i = 0; i < 2; ++i) {
            if (accept_word("LIMIT")) {
                if (peek().kind != Tok::Integer) {
                    fail("expected an integer after LIMIT");
                }
                q.limit = std::stoll(next().text);
            } else if (accept_word("OFFSET")) {
                if (peek().kind != Tok::Integer) {
                    fail("expected an integer after OFFSET");
                }
                q.offset = std::stoll(next().text);
            }
        }
    }

    // ---- updates ----
    void update() {
        bool first = true;
        for (;;) {
            if (!first) {
                prologue();
            }
            first = false;
            if (peek().kind == Tok::End) {
                return;
            }
            out_.updates.push_back(update_op());
            if (!accept(";")) {
                if (peek().kind != Tok::End) {
                    fail("expected \";\" between update operations");
                }
                return;
            }
        }
    }

    GraphRef graph_ref_all(bool allow_all) {
        GraphRef r;
        if (accept_word("DEFAULT")) {
            r.kind = GraphRef::Default;
        } else if (allow_all && accept_word("NAMED")) {
            r.kind = GraphRef::Named;
        } else if (allow_all && accept_word("ALL")) {
            r.kind = GraphRef::All;
        } else {
            expect_word("GRAPH");
            r.kind = GraphRef::Iri;
            r.iri = iri();
        }
        return r;
    }

    GraphRef graph_or_default() {
        GraphRef r;
        if (accept_word("DEFAULT")) {
            return r;
        }
        accept_word("GRAPH");
        r.kind = GraphRef::Iri;
        r.iri = iri();
        return r;
    }

    std::vector<Quad> quad_pattern(bool data) {
        expect("{");
        std::vector<Quad> quads;
        auto add = [&](std::vector<TriplePattern>& ts, const Node& g) {
            for (auto& t : ts) {
                quads.push_back({std::move(t), g});
            }
            ts.clear();
        };
        Node default_graph{-1, Term::iri("")};
        for (;;) {
            std::vector<TriplePattern> ts;
            triples_block(ts, false);
            add(ts, default_graph);
            if (accept("}")) {
                return quads;
            }
            if (!accept_word("GRAPH")) {
                fail("expected triples, GRAPH or \"}\"");
            }
            auto g = simple_term();
            if (!g || (!g->is_var() && g->term.kind != rdf::TermKind::Iri) ||
                (data && g->is_var())) {
                fail("expected an IRI after GRAPH");
            }
            expect("{");
            triples_block(ts, false);
            expect("}");
            add(ts, *g);
            accept(".");
        }
    }

    UpdateOp update_op() {
        UpdateOp op;
        auto silent = [&] {
            op.silent = accept_word("SILENT");
        };
        if (accept_word("LOAD")) {
            op.kind = UpdateOp::Load;
            silent();
            op.source = iri();
            if (accept_word("INTO")) {
                expect_word("GRAPH");
                op.target.kind = GraphRef::Iri;
                op.target.iri = iri();
            }
        } else if (at_word("CLEAR") || at_word("DROP")) {
            op.kind = iequals(next().text, "CLEAR") ? UpdateOp::Clear : UpdateOp::Drop;
            silent();
            op.target = graph_ref_all(true);
        } else if (accept_word("CREATE")) {
            op.kind = UpdateOp::Create;
            silent();
            expect_word("GRAPH");
            op.target.kind = GraphRef::Iri;
            op.target.iri = iri();
        } else if (at_word("ADD") || at_word("MOVE") || at_word("COPY")) {
            std::string w = upper(next().text);
            op.kind = w == "ADD" ? UpdateOp::Add : w == "MOVE" ? UpdateOp::Move : UpdateOp::Copy;
            silent();
            op.from = graph_or_default();
            expect_word("TO");
            op.target = graph_or_default();
        } else if (at_word("INSERT") && at_word("DATA", 1)) {
            next();
            next();
            op.kind = UpdateOp::InsertData;
            allow_vars_ = false;
            blank_as_term_ = true;
            op.insert = quad_pattern(true);
            blank_as_term_ = false;
            allow_vars_ = true;
            for (auto& q : op.insert) {
                for (Node* n : {&q.triple.s, &q.triple.o}) {
                    if (n->term.kind == rdf::TermKind::Blank) {
                        auto [it, added] = data_blanks_.try_emplace(n->term.value, ops_);
                        if (!added && it->second != ops_) {
                            fail("blank node _:" + n->term.value +
                                 " is used in two update operations");
                        }
                    }
                }
            }
        } else if (at_word("DELETE") && at_word("DATA", 1)) {
            next();
            next();
            op.kind = UpdateOp::DeleteData;
            allow_vars_ = false;
            no_blanks_ = true;
            op.remove = quad_pattern(true);
            no_blanks_ = false;
            allow_vars_ = true;
        } else if (at_word("DELETE") && at_word("WHERE", 1)) {
            next();
            next();
            op.kind = UpdateOp::DeleteWhere;
            no_blanks_ = true;
            op.remove = quad_pattern(false);
            no_blanks_ = false;
        } else {
            op.kind = UpdateOp::Modify;
            if (accept_word("WITH")) {
                op.with = iri();
            }
            bool any = false;
            if (accept_word("DELETE")) {
                no_blanks_ = true;
                op.remove = quad_pattern(false);
                no_blanks_ = false;
                any = true;
            }
            if (accept_word("INSERT")) {
                blank_as_term_ = true;
                op.insert = quad_pattern(false);
                blank_as_term_ = false;
                any = true;
            }
            if (!any) {
                fail("expected a SPARQL query form or update operation");
            }
            while (accept_word("USING")) {
                if (accept_word("NAMED")) {
                    op.using_named.push_back(iri());
                } else {
                    op.using_default.push_back(iri());
                }
            }
            expect_word("WHERE");
            op.where = group_graph_pattern();
        }
        ++ops_;
        return op;
    }

    std::vector<Token> toks_;
    std::size_t pos_ = 0;
    std::string base_;
    std::unordered_map<std::string, std::string> prefixes_;
    Parsed out_;
    int anon_ = 0;
    int bgp_id_ = 0;
    int ops_ = 0;
    std::unordered_map<std::string, int> blank_bgp_;
    std::unordered_map<std::string, int> data_blanks_;
    bool blank_as_term_ = false;
    bool allow_vars_ = true;
    bool no_blanks_ = false;
    bool aggregates_allowed_ = false;
};

} // namespace

Parsed parse(std::string_view text, const std::vector<rdf::Namespace>& prefixes,
             const std::string& base_iri) {
    return Parser(text, prefixes, base_iri).run();
}

} // namespace varnelo::sparql::ast
