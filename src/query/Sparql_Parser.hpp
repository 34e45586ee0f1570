#pragma once

// The recursive-descent parser behind ast::parse, shared by the files that hold its parts:
// Sparql_Parser.cpp (entry, prologue and IRIs), _Terms (terms, triples and paths),
// _Expressions, _Patterns (group graph patterns), _Query (query forms and scope checks) and
// _Update.

#include "query/Sparql_Ast.hpp"
#include "query/Sparql_Lexer.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace varnelo::sparql::ast {

using lex::Tok;
using lex::Token;

using fn::rdf_ns;
using fn::xsd;

inline bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string upper(std::string s);

// Moves each operand in: a braced list would copy every subtree, which makes a long chain of
// operators quadratic to parse.
template <class... E> std::vector<Expr> operands(E&&... e) {
    std::vector<Expr> v;
    v.reserve(sizeof...(e));
    (v.push_back(std::forward<E>(e)), ...);
    return v;
}

// Parsing and evaluation both recurse on the nesting of a query, and a left-associative chain
// (1+1+…, a run of OPTIONALs) nests as deep as it is long. Far beyond any query written by
// hand, this keeps both well inside a thread's stack.
constexpr int max_nesting = 500;

// Variables a pattern binds, as far as scoping rules are concerned.
void in_scope(const Pattern& p, std::set<int>& out);

class Parser {
public:
    Parser(std::string_view text, const std::vector<rdf::Namespace>& prefixes, std::string base);
    Parsed run();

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

    // Counts one level of parser recursion for as long as it lives.
    class Nesting {
    public:
        explicit Nesting(Parser& p) : p_(p) {
            if (p_.depth_ == max_nesting) {
                p_.too_deep();
            }
            ++p_.depth_;
        }
        ~Nesting() { --p_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& p_;
    };
    [[noreturn]] void too_deep() const {
        fail("the query nests more than " + std::to_string(max_nesting) + " levels deep");
    }
    // Sets the height from the parts and refuses one past max_nesting.
    void measure(Expr& e) const;
    void measure(Pattern& p) const;

    // ---- prologue and IRIs ----
    void prologue();
    std::string iri_of(const Token& t);
    bool at_iri() const { return peek().kind == Tok::Iri || peek().kind == Tok::PrefixedName; }
    std::string iri();

    // ---- terms ----
    Node var_node(const std::string& name) { return Node{out_.vars.slot(name), {}}; }
    std::string fresh_label(const char* stem);
    Node blank_node(const std::string& label);
    std::string number_text(const Token& t, bool negative);
    Term numeric(const Token& t, bool negative);
    bool at_literal() const;
    Term literal();
    std::optional<Node> simple_term();

    // ---- triples (with paths when `paths_`) ----
    void triples_block(std::vector<TriplePattern>& out, bool paths);
    bool triples_same_subject(std::vector<TriplePattern>& out, bool paths);
    Node triples_node(std::vector<TriplePattern>& out, bool paths);
    Node graph_node(std::vector<TriplePattern>& out, bool paths);
    void property_list(const Node& subject, std::vector<TriplePattern>& out, bool paths,
                       bool required);
    void add_triple(std::vector<TriplePattern>& out, const Node& s, const Node& p,
                    const std::shared_ptr<Path>& path, const Node& o);
    Path path_alternative();
    Path path_sequence();
    Path path_elt_or_inverse();
    Path path_elt();
    Term path_iri();
    Path path_primary();

    // ---- expressions ----
    Expr make(Expr::Kind k, std::vector<Expr> args);
    Expr function_call(std::string iri);
    Expr expression();
    Expr and_expression();
    Expr relational();
    Expr additive();
    Expr multiplicative();
    Expr unary();
    Expr constant(Term t);
    Expr primary();
    std::vector<Expr> arg_list(bool allow_distinct);
    Expr builtin();
    Expr aggregate(Expr::Aggregation aggregation);

    // ---- graph patterns ----
    PatternPtr make_pattern(Pattern::Kind k, std::vector<PatternPtr> children = {});
    PatternPtr join(PatternPtr left, PatternPtr right) const;
    PatternPtr group_graph_pattern();
    Expr constraint();
    PatternPtr values_block();

    // ---- queries ----
    std::shared_ptr<Query> query();
    void dataset_clauses(Query& q);
    void trailing_values(Query& q);
    std::shared_ptr<Query> select_query(bool sub);
    void check_select(Query& q);
    void solution_modifier(Query& q);

    // ---- updates ----
    void update();
    GraphRef graph_ref_all(bool allow_all);
    GraphRef graph_or_default();
    std::vector<Quad> quad_pattern(bool data);
    UpdateOp update_op();

    std::vector<Token> toks_;
    std::size_t pos_ = 0;
    std::string base_;
    std::unordered_map<std::string, std::string> prefixes_;
    Parsed out_;
    int depth_ = 0;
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

} // namespace varnelo::sparql::ast
