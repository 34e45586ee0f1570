/*
 * Entry point of the SPARQL parser. parse builds a Parser, whose constructor tokenizes the whole
 * text at once and seeds the prefix table from the caller's namespaces. run then reads the
 * prologue, followed by either one query or an update request. BASE and PREFIX update base_ and
 * prefixes_ as they are read, and iri_of turns IRI and prefixed-name tokens into full IRIs using
 * whatever is declared at that point.
 */
#include "query/Sparql_Parser.hpp"

#include "query/Sparql_Iri.hpp"

namespace varnelo::sparql::ast {

// A repeated name returns its first index, so slot numbers stay stable and the hidden flag set on
// first use is kept.
int Variables::slot(const std::string& name, bool is_hidden) {
    int found = find(name);
    if (found >= 0) {
        return found;
    }
    names.push_back(name);
    hidden.push_back(is_hidden);
    return static_cast<int>(names.size()) - 1;
}

// Linear search; returns -1 when the name is absent.
int Variables::find(const std::string& name) const {
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

std::string upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

Parser::Parser(std::string_view text, const std::vector<rdf::Namespace>& prefixes, std::string base)
    : toks_(lex::tokenize(text)), base_(std::move(base)) {
    for (const auto& ns : prefixes) {
        prefixes_[ns.prefix] = ns.uri;
    }
}

// Anything that does not start with one of the four query keywords, including empty text, is
// parsed as an update.
Parsed Parser::run() {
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

void Parser::prologue() {
    for (;;) {
        if (accept_word("BASE")) {
            if (peek().kind != Tok::Iri) {
                fail("expected an IRI after BASE");
            }
            // A relative BASE is resolved against the base in effect before it.
            base_ = resolve_iri(base_, next().text);
        } else if (accept_word("PREFIX")) {
            // "ex:" lexes as a prefixed name with an empty local part, which is the only form
            // accepted here.
            if (peek().kind != Tok::PrefixedName || !peek().text.empty()) {
                fail("expected a prefix name ending in \":\" after PREFIX");
            }
            std::string name = next().prefix;
            if (peek().kind != Tok::Iri) {
                fail("expected an IRI for prefix " + name);
            }
            // A later declaration of the same prefix replaces the earlier one.
            prefixes_[name] = resolve_iri(base_, next().text);
        } else {
            return;
        }
    }
}

std::string Parser::iri_of(const Token& t) {
    if (t.kind == Tok::Iri) {
        return resolve_iri(base_, t.text);
    }
    auto it = prefixes_.find(t.prefix);
    if (it == prefixes_.end()) {
        // The token has just been consumed by next(), so stepping back makes fail report the
        // undeclared name itself.
        --pos_;
        fail("prefix \"" + t.prefix + ":\" is not declared");
    }
    // No base resolution is applied to prefixed names; the namespace IRI was already resolved when
    // it was declared.
    return it->second + t.text;
}

std::string Parser::iri() {
    if (!at_iri()) {
        fail("expected an IRI");
    }
    return iri_of(next());
}

Parsed parse(std::string_view text, const std::vector<rdf::Namespace>& prefixes,
             const std::string& base_iri) {
    return Parser(text, prefixes, base_iri).run();
}

} // namespace varnelo::sparql::ast
