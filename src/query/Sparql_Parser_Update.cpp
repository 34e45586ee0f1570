/*
 * Parses a SPARQL update request into out_.updates: operations separated by ';', with a prologue
 * allowed before each later one. update_op picks the operation from its leading keywords, and
 * quad_pattern reads the braced triples and GRAPH blocks of data and templates. Flags set around
 * each quad_pattern call forbid variables or blank nodes, or keep blank nodes as terms. ops_
 * counts finished operations, so a blank label in INSERT DATA stays tied to a single operation.
 */
#include "query/Sparql_Parser.hpp"

namespace varnelo::sparql::ast {

void Parser::update() {
    bool first = true;
    for (;;) {
        // No prologue is read here before the first operation; one may precede each later one.
        if (!first) {
            prologue();
        }
        first = false;
        // An empty request, or a trailing ';', ends normally.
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

// allow_all admits NAMED and ALL besides DEFAULT and GRAPH <iri>.
GraphRef Parser::graph_ref_all(bool allow_all) {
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

GraphRef Parser::graph_or_default() {
    GraphRef r;
    if (accept_word("DEFAULT")) {
        return r;
    }
    // GRAPH is optional before the IRI here.
    accept_word("GRAPH");
    r.kind = GraphRef::Iri;
    r.iri = iri();
    return r;
}

std::vector<Quad> Parser::quad_pattern(bool data) {
    expect("{");
    std::vector<Quad> quads;
    // Moves each triple into quads with graph g, then empties ts so the same vector can be reused.
    auto add = [&](std::vector<TriplePattern>& ts, const Node& g) {
        for (auto& t : ts) {
            quads.push_back({std::move(t), g});
        }
        ts.clear();
    };
    // The empty IRI marks triples that lie outside any GRAPH block.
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
        // The graph must be an IRI or, outside DATA blocks, a variable.
        if (!g || (!g->is_var() && g->term.kind != rdf::TermKind::Iri) || (data && g->is_var())) {
            fail("expected an IRI after GRAPH");
        }
        expect("{");
        triples_block(ts, false);
        expect("}");
        add(ts, *g);
        // A '.' after a GRAPH block is optional.
        accept(".");
    }
}

UpdateOp Parser::update_op() {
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
                    // Records which operation (ops_) first used each blank label. The same label
                    // is shared within that operation but fails in a later INSERT DATA.
                    auto [it, added] = data_blanks_.try_emplace(n->term.value, ops_);
                    if (!added && it->second != ops_) {
                        fail("blank node _:" + n->term.value + " is used in two update operations");
                    }
                }
            }
        }
    } else if (at_word("DELETE") && at_word("DATA", 1)) {
        next();
        next();
        op.kind = UpdateOp::DeleteData;
        allow_vars_ = false;
        // DELETE DATA, like every DELETE template here, rejects blank nodes.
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
        // Anything else must be the DELETE/INSERT ... WHERE form, optionally after WITH.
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
    // Counted only after a successful parse, giving the next operation a new index for the
    // blank-label check.
    ++ops_;
    return op;
}

} // namespace varnelo::sparql::ast
