#pragma once

#include "query/Sparql_Engine.hpp"
#include "query/Sparql_Functions.hpp"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varnelo::sparql::ast {

// Variables are numbered per parsed text; a blank node of a pattern is a variable that
// SELECT * does not show.
struct Variables {
    std::vector<std::string> names;
    std::vector<bool> hidden;
    int slot(const std::string& name, bool is_hidden = false);
    int find(const std::string& name) const;
};

struct Node {
    int var = -1; // -1: a fixed term
    Term term;
    bool is_var() const { return var >= 0; }
};

struct Path {
    enum Kind { Link, Inverse, Sequence, Alternative, ZeroOrMore, OneOrMore, ZeroOrOne, Negated };
    Kind kind = Link;
    Term iri;
    std::vector<Path> parts;
    std::vector<std::pair<Term, bool>> negated; // IRI, inverse
};

struct TriplePattern {
    Node s;
    Node p;                     // used when `path` is empty
    std::shared_ptr<Path> path; // a property path other than a plain IRI or variable
    Node o;
};

struct Pattern;
struct Query;

struct Expr {
    enum Kind {
        Variable,
        Constant,
        Or,
        And,
        Not,
        Compare,
        In,
        NotIn,
        Add,
        Subtract,
        Multiply,
        Divide,
        Negate,
        Plus,
        Builtin,
        Function,
        Exists,
        NotExists,
        Aggregate
    };
    enum Aggregation { Count, Sum, Min, Max, Avg, Sample, GroupConcat };
    Kind kind = Constant;
    int var = -1;
    Term value;
    fn::Comparison comparison = fn::Comparison::Equal;
    const fn::Builtin* builtin = nullptr;
    Aggregation aggregation = Count;
    std::string function; // the IRI of a Function
    std::vector<Expr> args;
    std::shared_ptr<Pattern> pattern;
    bool distinct = false;
    bool star = false; // COUNT(*)
    std::string separator = " ";
    int height = 1; // how deep evaluation recurses into it, bounded by the parser
};

struct Pattern {
    enum Kind { Bgp, Join, LeftJoin, Union, Minus, Filter, Extend, Values, Graph, SubQuery, Unit };
    Kind kind = Unit;
    std::vector<TriplePattern> triples;
    std::vector<std::shared_ptr<Pattern>> children;
    std::optional<Expr> expr;
    int var = -1;
    Node graph;
    std::vector<int> vars;
    std::vector<std::vector<std::optional<Term>>> rows;
    std::shared_ptr<Query> query;
    int height = 1; // as for Expr, counting the expressions and subqueries inside
};
using PatternPtr = std::shared_ptr<Pattern>;

// Adds the variables written in the triple patterns of a basic graph pattern.
inline void add_bgp_variables(const Pattern& bgp, std::set<int>& out) {
    for (const auto& t : bgp.triples) {
        for (const Node* n : {&t.s, &t.p, &t.o}) {
            if (n->is_var()) {
                out.insert(n->var);
            }
        }
    }
}

struct Projection {
    int var = -1;
    std::optional<Expr> expr;
};

struct OrderKey {
    Expr expr;
    bool descending = false;
};

struct Query {
    Form form = Form::Select;
    std::vector<Projection> projection;
    bool select_all = false;
    bool distinct = false;
    bool reduced = false;
    std::vector<TriplePattern> construct_template;
    std::vector<Node> describe;
    std::vector<std::string> from, from_named;
    PatternPtr where;
    std::vector<Projection> group_by; // var set when grouped "AS ?v" or a plain variable
    bool grouped = false;             // GROUP BY or an aggregate anywhere in the projection
    std::vector<Expr> having;
    std::vector<OrderKey> order_by;
    long long limit = -1;
    long long offset = 0;
    PatternPtr values; // trailing VALUES
};

struct Quad {
    TriplePattern triple;
    Node graph; // a fixed term with an empty IRI value: the default graph
    bool in_default() const { return !graph.is_var() && graph.term.value.empty(); }
};

struct GraphRef {
    enum Kind { Default, Named, All, Iri };
    Kind kind = Default;
    std::string iri;
};

struct UpdateOp {
    enum Kind {
        InsertData,
        DeleteData,
        DeleteWhere,
        Modify,
        Load,
        Clear,
        Create,
        Drop,
        Copy,
        Move,
        Add
    };
    Kind kind = InsertData;
    bool silent = false;
    std::vector<Quad> insert, remove;
    std::string with;
    std::vector<std::string> using_default, using_named;
    PatternPtr where;
    std::string source; // LOAD source
    GraphRef target;    // LOAD INTO, CLEAR/DROP/CREATE, ADD/MOVE/COPY target
    GraphRef from;      // ADD/MOVE/COPY source
};

struct Parsed {
    Variables vars;
    bool is_update = false;
    std::string base; // the last BASE in effect
    std::shared_ptr<Query> query;
    std::vector<UpdateOp> updates;
};

// Throws SyntaxError with line and column.
Parsed parse(std::string_view text, const std::vector<rdf::Namespace>& prefixes,
             const std::string& base_iri);

} // namespace varnelo::sparql::ast
