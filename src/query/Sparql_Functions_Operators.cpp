/*
 * Implements SPARQL value comparison, the total order used for sorting, and numeric arithmetic on
 * RDF terms. compare tries numeric, string, boolean and date-time readings in that order and falls
 * back to term equality for = and !=; std::nullopt marks a type error. order builds on compare and
 * adds kind ranks and tie-breaks so that every pair of terms is ordered. arithmetic promotes its
 * operands and turns integer overflow into decimals.
 */
#include "query/Sparql_Functions_Values.hpp"

#include <algorithm>
#include <cmath>

namespace varnelo::sparql::fn {

std::optional<bool> compare(Comparison op, const Term& a, const Term& b) {
    auto result = [&](int c) -> std::optional<bool> {
        switch (op) {
        case Comparison::Equal:
            return c == 0;
        case Comparison::NotEqual:
            return c != 0;
        case Comparison::Less:
            return c < 0;
        case Comparison::Greater:
            return c > 0;
        case Comparison::LessEqual:
            return c <= 0;
        case Comparison::GreaterEqual:
            // GreaterEqual, like any other value, ends at c >= 0.
            break;
        }
        return c >= 0;
    };
    bool equality = op == Comparison::Equal || op == Comparison::NotEqual;
    auto na = number(a), nb = number(b);
    if (na && nb) {
        long double x = na->value(), y = nb->value();
        // Two integers are compared exactly, without conversion to long double.
        if (na->type == NumType::Integer && nb->type == NumType::Integer) {
            return result(na->i < nb->i ? -1 : na->i > nb->i ? 1 : 0);
        }
        // With a NaN every operator is false except !=, which is true even for NaN against itself.
        if (std::isnan(x) || std::isnan(y)) {
            return op == Comparison::NotEqual;
        }
        return result(x < y ? -1 : x > y ? 1 : 0);
    }
    if (is_string_literal(a) && is_string_literal(b)) {
        // Byte order of UTF-8 equals code point order.
        int c = a.value.compare(b.value);
        return result(c < 0 ? -1 : c > 0 ? 1 : 0);
    }
    auto ba = boolean_value(a), bb = boolean_value(b);
    if (ba && bb) {
        // false sorts before true.
        return result(static_cast<int>(*ba) - static_cast<int>(*bb));
    }
    auto da = datetime(a), db = datetime(b);
    if (da && db) {
        // A date-time with a timezone cannot be compared with one without, for any operator.
        if (da->has_tz != db->has_tz) {
            return std::nullopt;
        }
        long double x = static_cast<long double>(da->seconds_whole) + da->fraction;
        long double y = static_cast<long double>(db->seconds_whole) + db->fraction;
        return result(x < y ? -1 : x > y ? 1 : 0);
    }
    // Ordering any other pair is a type error.
    if (!equality) {
        return std::nullopt;
    }
    if (a == b) {
        return result(0);
    }
    // Distinct terms where either is an IRI or blank node are simply unequal.
    if (a.kind != rdf::TermKind::Literal || b.kind != rdf::TermKind::Literal) {
        return result(1);
    }
    // Two literals that are different terms: unequal when both are of kinds whose values we
    // know, a type error otherwise (SPARQL 1.1, 17.4.1.7, RDFterm-equal).
    auto known = [](const Term& t) {
        if (t.datatype.empty()) {
            return true;
        }
        std::string type = local_type(t);
        return (integer_types.count(type) || type == "decimal" || type == "float" ||
                type == "double" || type == "boolean" || type == "dateTime") &&
               (is_numeric(t) || boolean_value(t) || datetime(t));
    };
    // "abc"^^xsd:integer is not known because number() rejects it, so comparing it by = is an
    // error rather than false.
    if (known(a) && known(b)) {
        return result(1);
    }
    return std::nullopt;
}

// Unbound sorts first: a missing and b present gives -1. Then blank nodes, IRIs and literals.
int order(const std::optional<Term>& a, const std::optional<Term>& b) {
    if (!a || !b) {
        return static_cast<int>(a.has_value()) - static_cast<int>(b.has_value());
    }
    auto rank = [](const Term& t) {
        return t.kind == rdf::TermKind::Blank ? 0 : t.kind == rdf::TermKind::Iri ? 1 : 2;
    };
    if (rank(*a) != rank(*b)) {
        return rank(*a) - rank(*b);
    }
    if (a->kind == rdf::TermKind::Literal) {
        // Literals are ordered by value where possible, so 2 sorts before 10 although "10" < "2"
        // lexically.
        if (auto lt = compare(Comparison::Less, *a, *b); lt && *lt) {
            return -1;
        }
        if (auto gt = compare(Comparison::Greater, *a, *b); gt && *gt) {
            return 1;
        }
        // Equal or incomparable values: plain literals before typed ones, then by datatype,
        // language and lexical form, so the order is total.
        if (a->datatype != b->datatype) {
            return a->datatype < b->datatype ? -1 : 1;
        }
        if (a->language != b->language) {
            return a->language < b->language ? -1 : 1;
        }
    }
    // IRIs, blank nodes and literals tied on everything above fall back to lexical form.
    int c = a->value.compare(b->value);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Operands are promoted to the wider of their types; integer division gives a decimal, and a
// decimal division by zero is an error (SPARQL 1.1, 17.3, XPath op:numeric-divide).
Value arithmetic(char op, const Term& a, const Term& b) {
    auto na = number(a), nb = number(b);
    if (!na || !nb) {
        return std::nullopt;
    }
    // The enumerator order makes max the promotion rule, so integer with double gives double.
    NumType type = std::max(na->type, nb->type);
    Number r;
    r.type = type;
    // Integer +, - and * stay integers unless they overflow, in which case they are redone as
    // decimals.
    if (type == NumType::Integer && op != '/') {
        long long x = na->i, y = nb->i;
        long long out = 0;
        bool overflow = op == '+'   ? __builtin_add_overflow(x, y, &out)
                        : op == '-' ? __builtin_sub_overflow(x, y, &out)
                                    : __builtin_mul_overflow(x, y, &out);
        if (!overflow) {
            r.i = out;
            return from_number(r);
        }
        r.type = NumType::Decimal;
    }
    // Integer division becomes decimal, so 7 / 2 gives 3.5.
    if (r.type == NumType::Integer) {
        r.type = NumType::Decimal;
    }
    long double x = na->value(), y = nb->value();
    switch (op) {
    case '+':
        r.d = x + y;
        break;
    case '-':
        r.d = x - y;
        break;
    case '*':
        r.d = x * y;
        break;
    default:
        // Only decimal division by zero is an error; float and double division gives infinity or
        // NaN.
        if (y == 0 && r.type == NumType::Decimal) {
            return std::nullopt;
        }
        r.d = x / y;
    }
    return from_number(r);
}

} // namespace varnelo::sparql::fn
