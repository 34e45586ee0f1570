#pragma once

#include "query/Sparql_Engine.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varnelo::sparql::fn {

// The result of an expression: no value means an evaluation error.
using Value = std::optional<Term>;

extern const std::string xsd;
extern const std::string rdf_ns;

Term boolean(bool b);
Term integer(long long i);
bool is_numeric(const Term& t);
bool is_string_literal(const Term& t); // simple literal or xsd:string

// Effective boolean value; no value for a type error.
std::optional<bool> ebv(const Term& t);

// =, !=, <, >, <=, >= ("=" also for IRIs and blank nodes); no value for a type error.
std::optional<bool> compare(const std::string& op, const Term& a, const Term& b);

// ORDER BY: unbound < blank node < IRI < literal, literals by value where comparable.
int order(const std::optional<Term>& a, const std::optional<Term>& b);

// '+', '-', '*', '/' on numerics; unary minus is 0 - x.
Value arithmetic(char op, const Term& a, const Term& b);

// Built-in function on evaluated arguments (not BOUND, IF, COALESCE, BNODE, RAND, NOW, UUID).
Value builtin(const std::string& name, const std::vector<Term>& args, const std::string& base);

// A function called by IRI: the XSD casts.
Value call(const std::string& iri, const std::vector<Term>& args);

// Canonical lexical forms for computed numerics.
Term make_decimal(long double d);
Term make_double(long double d, const std::string& datatype);

std::optional<long double> numeric_value(const Term& t);

} // namespace varnelo::sparql::fn
