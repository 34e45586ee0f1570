#pragma once

#include "query/Sparql_Engine.hpp"

#include <optional>
#include <string>
#include <string_view>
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

enum class Comparison { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

// Equal also holds for IRIs and blank nodes; no value for a type error (SPARQL 1.1, 17.3).
std::optional<bool> compare(Comparison op, const Term& a, const Term& b);

// ORDER BY: unbound < blank node < IRI < literal, literals by value where comparable
// (SPARQL 1.1, 15.1).
int order(const std::optional<Term>& a, const std::optional<Term>& b);

// '+', '-', '*', '/' on numerics; unary minus is 0 - x.
Value arithmetic(char op, const Term& a, const Term& b);

// One call of a built-in function: its arguments, evaluated on demand, and what the query
// running it provides.
class Call {
public:
    virtual std::size_t size() const = 0;
    // No value: the argument's evaluation failed.
    virtual Value arg(std::size_t i) = 0;
    virtual const std::string& base_iri() const = 0;
    // One instant for the whole query (SPARQL 1.1, 17.4.5.1).
    virtual const Term& now() const = 0;
    // A fresh label for no key; the same label for the same key within one solution.
    virtual std::string blank_label(const std::string* key) = 0;

protected:
    ~Call() = default;
};

// A built-in function, found by name when a text is parsed. Most take their arguments
// evaluated, and any error among them is the call's error (`apply`); the functional forms
// that decide for themselves which arguments to evaluate have `form` instead (SPARQL 1.1,
// 17.4.1).
struct Builtin {
    std::string_view name;
    std::size_t min_args = 0;
    std::size_t max_args = 0;
    Value (*apply)(const std::vector<Term>& args, Call& call) = nullptr;
    Value (*form)(Call& call) = nullptr;
    bool variable_arg = false; // BOUND takes a variable, not an expression
};

// The built-in with this upper-case name; null when there is none.
const Builtin* find_builtin(std::string_view name);

// A function called by IRI: the XSD casts.
Value call(const std::string& iri, const std::vector<Term>& args);

// Canonical lexical forms for computed numerics.
Term make_decimal(long double d);
Term make_double(long double d, const std::string& datatype);

std::optional<long double> numeric_value(const Term& t);

} // namespace varnelo::sparql::fn
