/*
 * Parses RDF terms, triple blocks, collections and property paths into TriplePattern lists.
 * triples_block drives triples_same_subject, property_list and graph_node. These call simple_term
 * for single terms and triples_node for [ ] and ( ) forms. property_list passes each predicate and
 * object to add_triple, which writes simple paths out as plain triples. Flags set by callers
 * (blank_as_term_, no_blanks_, allow_vars_) decide how blank nodes and variables are handled, and
 * blank_bgp_ with bgp_id_ ties each blank label to one basic graph pattern.
 */
#include "query/Sparql_Parser.hpp"

namespace varnelo::sparql::ast {

// Built by appending: GCC 12 at -O3 warns (-Wrestrict, a false positive) about the
// `"literal" + std::string` form.
std::string Parser::fresh_label(const char* stem) {
    // Every stem shares the one counter anon_, so labels never repeat within a parser: b1, then
    // _:path2, then b3.
    std::string label = stem;
    label += std::to_string(++anon_);
    return label;
}

Node Parser::blank_node(const std::string& label) {
    // In templates and data, blanks stay terms, and [] gets a fresh label b<n>. Elsewhere they
    // become hidden variables: [] gets a fresh _:anon<n> slot and a labelled blank gets the slot
    // _:label.
    if (blank_as_term_) {
        if (label.empty()) {
            return Node{-1, Term::blank(fresh_label("b"))};
        }
        return Node{-1, Term::blank(label)};
    }
    if (label.empty()) {
        return Node{out_.vars.slot(fresh_label("_:anon"), true), {}};
    }
    // Records the basic graph pattern where a label first appears. Repeats within the same bgp_id_
    // share one slot, while use under a different one fails.
    auto [it, added] = blank_bgp_.try_emplace(label, bgp_id_);
    if (!added && it->second != bgp_id_) {
        fail("blank node _:" + label + " is used in two basic graph patterns");
    }
    return Node{out_.vars.slot("_:" + label, true), {}};
}

std::string Parser::number_text(const Token& t, bool negative) {
    // The sign is kept in the lexical form, so - followed by 5 gives -5. A plus sign is dropped.
    return (negative ? "-" : "") + t.text;
}

Term Parser::numeric(const Token& t, bool negative) {
    const char* type = t.kind == Tok::Integer   ? "integer"
                       : t.kind == Tok::Decimal ? "decimal"
                                                : "double";
    return Term::literal(number_text(t, negative), xsd + type);
}

bool Parser::at_literal() const {
    Tok k = peek().kind;
    // A sign counts only when a numeric token follows it, so a lone + or - is not taken as a
    // literal.
    return k == Tok::String || k == Tok::Integer || k == Tok::Decimal || k == Tok::Double ||
           at_word("true") || at_word("false") ||
           ((at_punct("+") || at_punct("-")) &&
            (peek(1).kind == Tok::Integer || peek(1).kind == Tok::Decimal ||
             peek(1).kind == Tok::Double));
}

Term Parser::literal() {
    if (peek().kind == Tok::String) {
        std::string lexical = next().text;
        if (peek().kind == Tok::LangTag) {
            return Term::literal(lexical, "", next().text);
        }
        if (accept("^^")) {
            std::string dt = iri();
            // An explicit xsd:string datatype is cleared, so the literal is stored without a
            // datatype.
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
        // Puts the non-numeric token back before failing, so pos_ points at it.
        --pos_;
        fail("expected a literal");
    }
    return numeric(t, negative);
}

// VarOrTerm (no collections or property lists).
std::optional<Node> Parser::simple_term() {
    // Returns nullopt without consuming anything when the next token starts no term. Callers use
    // this to detect the end of a block.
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
        // An empty pair of parentheses is the empty list, rdf:nil.
        return Node{-1, Term::iri(rdf_ns + "nil")};
    }
    if (at_literal()) {
        return Node{-1, literal()};
    }
    return std::nullopt;
}

void Parser::triples_block(std::vector<TriplePattern>& out, bool paths) {
    for (;;) {
        // A block ends at the first token that is not a term, or when no '.' follows. A trailing
        // '.' before the closing brace works because the next round then finds no subject and
        // returns.
        if (!triples_same_subject(out, paths)) {
            return;
        }
        if (!accept(".")) {
            return;
        }
    }
}

bool Parser::triples_same_subject(std::vector<TriplePattern>& out, bool paths) {
    // A [ ] or ( ) subject may stand alone, so its property list is optional here.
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

Node Parser::triples_node(std::vector<TriplePattern>& out, bool paths) {
    Nesting nesting(*this);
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
    // The list is built back to front. For (?a ?b), the cell for ?b is made first with rest nil,
    // then the cell for ?a with rest pointing to that cell, and the ?a cell is returned. An empty
    // () returns rdf:nil.
    Node head{-1, Term::iri(rdf_ns + "nil")};
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        Node cell = blank_node("");
        out.push_back({cell, Node{-1, Term::iri(rdf_ns + "first")}, nullptr, *it});
        out.push_back({cell, Node{-1, Term::iri(rdf_ns + "rest")}, nullptr, head});
        head = cell;
    }
    return head;
}

Node Parser::graph_node(std::vector<TriplePattern>& out, bool paths) {
    if (at_punct("[") || at_punct("(")) {
        return triples_node(out, paths);
    }
    auto n = simple_term();
    if (!n) {
        fail("expected an RDF term");
    }
    return *n;
}

void Parser::property_list(const Node& subject, std::vector<TriplePattern>& out, bool paths,
                           bool required) {
    bool first = true;
    for (;;) {
        // When paths is true, a verb may also start with ^, ! or (. Every verb then goes through
        // path_alternative except a variable.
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
            // A path that is just one IRI is stored as an ordinary predicate, not as a path.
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
        // Each comma-separated object yields its own triple with the same predicate.
        do {
            Node object = graph_node(out, paths);
            add_triple(out, subject, pred, path, object);
        } while (accept(","));
        // Repeated or trailing semicolons are skipped; the loop ends if no verb follows them.
        while (accept(";")) {
        }
        if (!(peek().kind == Tok::Var || at_iri() || at_word("a") ||
              (paths && (at_punct("^") || at_punct("!") || at_punct("("))))) {
            return;
        }
    }
}

// Inverse links and sequences are written out as plain triples, a sequence through hidden
// variables (SPARQL 1.1, 18.2.2.4); what remains is a path pattern of its own.
void Parser::add_triple(std::vector<TriplePattern>& out, const Node& s, const Node& p,
                        const std::shared_ptr<Path>& path, const Node& o) {
    if (!path) {
        out.push_back({s, p, nullptr, o});
        return;
    }
    // ^iri swaps subject and object into a single plain triple.
    if (path->kind == Path::Inverse && path->parts[0].kind == Path::Link) {
        out.push_back({o, Node{-1, path->parts[0].iri}, nullptr, s});
        return;
    }
    if (path->kind == Path::Sequence) {
        Node from = s;
        for (std::size_t i = 0; i < path->parts.size(); ++i) {
            // Every step but the last ends at a fresh hidden variable, so ?s a/b/c ?o gives ?s a
            // _:path1, _:path1 b _:path2, _:path2 c ?o. Steps that are not links recurse, so ^a
            // inside a sequence also becomes a swapped triple.
            Node to = i + 1 == path->parts.size()
                          ? o
                          : Node{out_.vars.slot(fresh_label("_:path"), true), {}};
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
    // A named predicate node: GCC 12 at -O3 takes the members of a braced `{}` temporary here
    // for uninitialised (-Wmaybe-uninitialized, a false positive).
    const Node no_predicate;
    out.push_back({s, no_predicate, path, o});
}

// Binding goes from loosest to tightest: |, then /, then ^, then the * + ? modifiers. A single
// operand is returned without a wrapper.
Path Parser::path_alternative() {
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

Path Parser::path_sequence() {
    Path first = path_elt_or_inverse();
    if (!at_punct("/")) {
        return first;
    }
    Path seq{Path::Sequence, {}, {std::move(first)}, {}};
    while (accept("/")) {
        // The evaluator walks a sequence one step deeper per part.
        if (seq.parts.size() == static_cast<std::size_t>(max_nesting)) {
            too_deep();
        }
        seq.parts.push_back(path_elt_or_inverse());
    }
    return seq;
}

Path Parser::path_elt_or_inverse() {
    if (accept("^")) {
        return Path{Path::Inverse, {}, {path_elt()}, {}};
    }
    return path_elt();
}

Path Parser::path_elt() {
    Path primary = path_primary();
    if (at_punct("*") || at_punct("+") || at_punct("?")) {
        std::string m = next().text;
        Path::Kind k = m == "*" ? Path::ZeroOrMore : m == "+" ? Path::OneOrMore : Path::ZeroOrOne;
        return Path{k, {}, {std::move(primary)}, {}};
    }
    return primary;
}

Term Parser::path_iri() {
    if (accept_word("a")) {
        return Term::iri(rdf_ns + "type");
    }
    return Term::iri(iri());
}

Path Parser::path_primary() {
    Nesting nesting(*this);
    if (accept("(")) {
        Path p = path_alternative();
        expect(")");
        return p;
    }
    if (accept("!")) {
        Path neg{Path::Negated, {}, {}, {}};
        // Each member is an IRI or a, optionally preceded by ^ to mark it as inverse.
        auto one = [&] {
            bool inverse = accept("^");
            neg.negated.emplace_back(path_iri(), inverse);
        };
        // An empty pair of parentheses yields a Negated path whose list is empty.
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

} // namespace varnelo::sparql::ast
