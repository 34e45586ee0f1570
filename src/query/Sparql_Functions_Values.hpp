#pragma once

// What the value, operator and built-in parts of the function library share: typed numbers,
// date-times and booleans read from literals.

#include "query/Sparql_Functions.hpp"

#include <set>

namespace varnelo::sparql::fn {

enum class NumType { Integer = 0, Decimal = 1, Float = 2, Double = 3 };

struct Number {
    NumType type = NumType::Integer;
    long long i = 0;
    long double d = 0;
    long double value() const { return type == NumType::Integer ? static_cast<long double>(i) : d; }
};

inline const std::set<std::string> integer_types = {"integer",
                                                    "int",
                                                    "long",
                                                    "short",
                                                    "byte",
                                                    "nonNegativeInteger",
                                                    "positiveInteger",
                                                    "nonPositiveInteger",
                                                    "negativeInteger",
                                                    "unsignedLong",
                                                    "unsignedInt",
                                                    "unsignedShort",
                                                    "unsignedByte"};

// The local name of an XSD datatype; empty for any other datatype.
std::string local_type(const Term& t);
std::optional<Number> number(const Term& t);
Term from_number(const Number& n);

struct DateTime {
    long long seconds_whole = 0; // since an epoch, timezone applied
    long double fraction = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    long double second = 0;
    bool has_tz = false;
    int tz_minutes = 0;
};

std::optional<DateTime> parse_datetime(const std::string& s);
std::optional<DateTime> datetime(const Term& t);
std::optional<bool> boolean_value(const Term& t);

} // namespace varnelo::sparql::fn
