/*
 * Implements the value layer of the SPARQL functions. It checks XSD lexical forms and turns them
 * into Number, DateTime and bool, and it produces canonical literal text for computed numbers. It
 * also provides the effective boolean value and the XSD casts reached by IRI through call. number
 * checks a literal's lexical form against its datatype before converting, so an ill-formed literal
 * gives no value rather than a partial parse. cast combines these parsers with canonical_text,
 * make_decimal and make_double to build its result literal; only cast trims whitespace from its
 * input.
 */
#include "query/Sparql_Functions_Values.hpp"

#include <cmath>
#include <cstdio>

namespace varnelo::sparql::fn {

const std::string xsd = "http://www.w3.org/2001/XMLSchema#";
const std::string rdf_ns = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

namespace {

// An empty string is not all digits, so "" and a bare "+" both fail valid_integer.
bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\n\r");
    auto e = s.find_last_not_of(" \t\n\r");
    // e is found whenever b is, so the substring is well formed.
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

bool valid_integer(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        s.remove_prefix(1);
    }
    return all_digits(s);
}

// Accepts "5", "5.", ".5" and "-1.25"; rejects ".", "" and any exponent.
bool valid_decimal(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        s.remove_prefix(1);
    }
    auto dot = s.find('.');
    if (dot == std::string_view::npos) {
        return all_digits(s);
    }
    auto a = s.substr(0, dot);
    auto b = s.substr(dot + 1);
    return (a.empty() || all_digits(a)) && (b.empty() || all_digits(b)) &&
           !(a.empty() && b.empty());
}

// "1.5e-3" splits into mantissa "1.5" and exponent "-3". "e5" fails because its mantissa is empty.
// Only these exact spellings of INF and NaN are accepted.
bool valid_double(std::string_view s) {
    if (s == "INF" || s == "-INF" || s == "+INF" || s == "NaN") {
        return true;
    }
    auto e = s.find_first_of("eE");
    if (e == std::string_view::npos) {
        return valid_decimal(s);
    }
    return valid_decimal(s.substr(0, e)) && valid_integer(s.substr(e + 1));
}

// The XSD spellings map straight to the infinities and NaN. Other text is passed to strtold as it
// comes, after callers have checked it with valid_double.
long double parse_double(const std::string& s) {
    if (s == "INF" || s == "+INF") {
        return INFINITY;
    }
    if (s == "-INF") {
        return -INFINITY;
    }
    if (s == "NaN") {
        return NAN;
    }
    return std::strtold(s.c_str(), nullptr);
}

// Unlike is_string_literal, no language tag is checked here.
bool is_plain_string(const Term& t) {
    return t.kind == rdf::TermKind::Literal && t.datatype.empty();
}

} // namespace

// "...XMLSchema#integer" gives "integer". Any other namespace gives "", which matches no type
// checked below.
std::string local_type(const Term& t) {
    if (t.datatype.rfind(xsd, 0) == 0) {
        return t.datatype.substr(xsd.size());
    }
    return {};
}

std::optional<Number> number(const Term& t) {
    // A literal without a datatype is never a number, even when its text is all digits.
    if (t.kind != rdf::TermKind::Literal || t.datatype.empty()) {
        return std::nullopt;
    }
    std::string type = local_type(t);
    Number n;
    if (integer_types.count(type)) {
        if (!valid_integer(t.value)) {
            return std::nullopt;
        }
        try {
            // std::stoll throws out_of_range on overflow. The value is then kept as a Decimal, so
            // "99999999999999999999" becomes about 1e20 instead of failing.
            n.i = std::stoll(t.value);
        } catch (const std::out_of_range&) {
            n.type = NumType::Decimal;
            n.d = std::strtold(t.value.c_str(), nullptr);
        }
        return n;
    }
    if (type == "decimal") {
        if (!valid_decimal(t.value)) {
            return std::nullopt;
        }
        n.type = NumType::Decimal;
        n.d = std::strtold(t.value.c_str(), nullptr);
        return n;
    }
    if (type == "float" || type == "double") {
        if (!valid_double(t.value)) {
            return std::nullopt;
        }
        n.type = type == "float" ? NumType::Float : NumType::Double;
        n.d = parse_double(t.value);
        // Float values are rounded through float, so "0.1"^^xsd:float holds float's nearest 0.1
        // and compares as a float would.
        if (n.type == NumType::Float) {
            n.d = static_cast<float>(n.d);
        }
        return n;
    }
    return std::nullopt;
}

Term from_number(const Number& n) {
    switch (n.type) {
    case NumType::Integer:
        return integer(n.i);
    case NumType::Decimal:
        return make_decimal(n.d);
    case NumType::Float:
        // Narrowed to float again before being written, so the digits chosen are those of the
        // float.
        return make_double(static_cast<float>(n.d), xsd + "float");
    case NumType::Double:
        break;
    }
    return make_double(n.d, xsd + "double");
}

// Reads "[-]YYYY-MM-DDThh:mm:ss[.f][Z|±hh:mm]". seconds_whole counts whole seconds since
// 1970-01-01T00:00:00 at UTC, after the offset has been applied.
std::optional<DateTime> parse_datetime(const std::string& s) {
    DateTime d;
    int consumed = 0;
    bool negative_year = !s.empty() && s[0] == '-';
    const char* p = s.c_str() + (negative_year ? 1 : 0);
    // %n is not counted in the return value. If the ':' after the minutes is missing, sscanf still
    // returns 5 but consumed stays 0, so the text is rejected.
    if (std::sscanf(p, "%d-%2d-%2dT%2d:%2d:%n", &d.year, &d.month, &d.day, &d.hour, &d.minute,
                    &consumed) != 5 ||
        consumed == 0) {
        return std::nullopt;
    }
    if (negative_year) {
        d.year = -d.year;
    }
    std::string rest = p + consumed;
    std::size_t k = 0;
    while (k < rest.size() &&
           (std::isdigit(static_cast<unsigned char>(rest[k])) || rest[k] == '.')) {
        ++k;
    }
    std::string sec = rest.substr(0, k);
    // The seconds are the run of digits and dots that follows, and they must be at least two
    // characters long: "05" passes, "5" fails.
    if (sec.size() < 2 || !valid_decimal(sec)) {
        return std::nullopt;
    }
    d.second = std::strtold(sec.c_str(), nullptr);
    std::string tz = rest.substr(k);
    // "Z" means offset 0. "+05:30" gives 330 minutes and "-05:30" gives -330. Any other suffix,
    // such as "+5:30", rejects the value.
    if (tz == "Z") {
        d.has_tz = true;
    } else if (!tz.empty()) {
        int h = 0, m = 0;
        if (tz.size() != 6 || (tz[0] != '+' && tz[0] != '-') ||
            std::sscanf(tz.c_str() + 1, "%2d:%2d", &h, &m) != 2) {
            return std::nullopt;
        }
        d.has_tz = true;
        d.tz_minutes = (tz[0] == '-' ? -1 : 1) * (h * 60 + m);
    }
    // The day is not checked against the month's length, and hour 24 is allowed.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 24 || d.minute > 59 ||
        d.second >= 61) {
        return std::nullopt;
    }
    // Days from civil (proleptic Gregorian).
    long long y = d.year - (d.month <= 2 ? 1 : 0);
    // Counts days with a year that starts in March, so a leap day falls at the end of the year.
    // 400-year eras have 146097 days, and 719468 moves day 0 to 1970-01-01. Trace for 1970-01-01:
    // y=1969, era=4, yoe=369, mp=10, doy=306, doe=135080, and 4*146097+135080-719468=0.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long mp = (d.month + 9) % 12;
    long long doy = (153 * mp + 2) / 5 + d.day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long long days = era * 146097 + doe - 719468;
    // Whole seconds and the fraction are kept apart. "12:00:30.25" gives whole 30 and fraction
    // 0.25.
    auto whole = static_cast<long long>(std::floor(d.second));
    d.fraction = d.second - static_cast<long double>(whole);
    // Subtracting the offset converts to UTC: a "+01:00" time has 3600 seconds taken off.
    d.seconds_whole = days * 86400 + d.hour * 3600 + d.minute * 60 + whole - d.tz_minutes * 60LL;
    return d;
}

std::optional<DateTime> datetime(const Term& t) {
    // Only the exact xsd:dateTime datatype counts.
    if (t.kind != rdf::TermKind::Literal || t.datatype != xsd + "dateTime") {
        return std::nullopt;
    }
    return parse_datetime(t.value);
}

std::optional<bool> boolean_value(const Term& t) {
    if (t.kind != rdf::TermKind::Literal || t.datatype != xsd + "boolean") {
        return std::nullopt;
    }
    // "1" and "0" are also lexical forms of a boolean. Any other text gives no value.
    if (t.value == "true" || t.value == "1") {
        return true;
    }
    if (t.value == "false" || t.value == "0") {
        return false;
    }
    return std::nullopt;
}

namespace {

// The string form of a typed value: numbers and booleans in their canonical form.
std::string canonical_text(const Term& t) {
    // Examples: "1"^^xsd:boolean gives "true", "01"^^xsd:integer gives "1", and
    // "1.50"^^xsd:decimal gives "1.5".
    if (auto b = boolean_value(t)) {
        return *b ? "true" : "false";
    }
    auto n = number(t);
    if (!n) {
        return t.value;
    }
    if (n->type == NumType::Integer) {
        return std::to_string(n->i);
    }
    long double v = n->d;
    // Decimals, and doubles that are zero or in [1e-6, 1e6), are written in plain notation. A
    // double first goes through make_double's shortest round-trip form, so 100 becomes "1.0E2" and
    // then "100.0". This also makes a double 0.1 print as 0.1, not as its 18-place binary
    // expansion. All other doubles keep their E-notation.
    if (n->type == NumType::Decimal ||
        (std::isfinite(v) && (v == 0 || (std::fabs(v) >= 1e-6L && std::fabs(v) < 1e6L)))) {
        std::string s =
            n->type == NumType::Decimal
                ? make_decimal(v).value
                : make_decimal(std::strtold(make_double(v, t.datatype).value.c_str(), nullptr))
                      .value;
        // Drops a trailing ".0": "100.0" becomes "100", and "0.0" becomes "0".
        if (s.size() > 2 && s.ends_with(".0")) {
            s.resize(s.size() - 2);
        }
        return s;
    }
    return make_double(v, t.datatype).value;
}

// XSD casts (SPARQL 1.1, 17.5): from a string by its lexical form, between numbers with
// truncation towards zero, and never from a blank node.
Value cast(const std::string& type, const Term& t) {
    if (t.kind == rdf::TermKind::Blank) {
        return std::nullopt;
    }
    if (type == "string") {
        // An IRI casts to string by its text. A literal casts to its canonical text.
        return Term::literal(t.kind == rdf::TermKind::Literal ? canonical_text(t) : t.value);
    }
    if (t.kind == rdf::TermKind::Iri) {
        return std::nullopt;
    }
    auto num = number(t);
    auto b = boolean_value(t);
    // The trimmed text is used for string sources and dateTime: "  42 " cast to xsd:integer gives
    // 42.
    std::string lex = trim(t.value);
    bool from_string = is_plain_string(t);
    if (type == "boolean") {
        if (b) {
            return boolean(*b);
        }
        if (num) {
            long double v = num->value();
            // For numbers, zero and NaN are false and every other value is true.
            return boolean(!(v == 0 || std::isnan(v)));
        }
        if (from_string && (lex == "true" || lex == "1" || lex == "false" || lex == "0")) {
            return boolean(lex == "true" || lex == "1");
        }
        return std::nullopt;
    }
    if (type == "dateTime") {
        // The result keeps the trimmed text unchanged. parse_datetime only checks that it is
        // valid.
        if ((from_string || t.datatype == xsd + "dateTime") && parse_datetime(lex)) {
            return Term::literal(lex, xsd + "dateTime");
        }
        return std::nullopt;
    }
    if (integer_types.count(type) || type == "decimal" || type == "float" || type == "double") {
        Number n;
        if (b) {
            // A boolean becomes 1 or 0.
            n.i = *b ? 1 : 0;
        } else if (num) {
            n = *num;
        } else if (from_string) {
            bool ok = type == "float" || type == "double"
                          ? valid_double(lex)
                          : (type == "decimal" ? valid_decimal(lex) : valid_integer(lex));
            if (!ok) {
                return std::nullopt;
            }
            // A float string is parsed as a double. make_double narrows it to float precision when
            // the result is written.
            auto parsed = number(Term::literal(lex, xsd + (type == "float" ? "double" : type)));
            if (!parsed) {
                return std::nullopt;
            }
            n = *parsed;
        } else {
            return std::nullopt;
        }
        if (integer_types.count(type)) {
            if (n.type != NumType::Integer) {
                // A value no integer holds is a cast error (XPath casting, FOCA0003), not
                // the wrapped-around value the conversion would give.
                const long double whole = std::trunc(n.d);
                // Truncation goes towards zero: 3.9 gives 3 and -3.9 gives -3. 1e19 lies outside
                // [-2^63, 2^63) and gives no value, and so does NaN, since every comparison with
                // NaN is false.
                constexpr long double limit = 9223372036854775808.0L; // 2^63
                if (!(whole >= -limit && whole < limit)) {
                    return std::nullopt;
                }
                n.i = static_cast<long long>(whole);
            }
            // std::to_string writes no plus sign and no leading zeros.
            return Term::literal(std::to_string(n.i), xsd + type);
        }
        if (type == "decimal") {
            // NaN and the infinities have no decimal form.
            if (n.type != NumType::Integer && (std::isnan(n.d) || std::isinf(n.d))) {
                return std::nullopt;
            }
            return make_decimal(n.value());
        }
        return make_double(n.value(), xsd + type);
    }
    return std::nullopt;
}

} // namespace

Term boolean(bool b) {
    return Term::literal(b ? "true" : "false", xsd + "boolean");
}
Term integer(long long i) {
    return Term::literal(std::to_string(i), xsd + "integer");
}

// Prints 18 fixed decimals and then strips trailing zeros. 2.5 gives "2.500000000000000000", then
// "2.5"; 3 gives "3.", then "3.0"; -0.0 is written as "0.0". Values smaller than 5e-19 print as
// zero.
Term make_decimal(long double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.18Lf", d);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s += '0';
    }
    if (s == "-0.0") {
        s = "0.0";
    }
    return Term::literal(s, xsd + "decimal");
}

// Looks for the fewest significant digits that read back to the same value at the target
// precision, then rewrites the result in the form "M.mE<exp>". 1234.5 first matches at p=5
// ("1.2345e+03") and gives "1.2345E3"; 100 matches at p=1 and gives "1.0E2".
Term make_double(long double d, const std::string& datatype) {
    if (std::isnan(d)) {
        return Term::literal("NaN", datatype);
    }
    if (std::isinf(d)) {
        return Term::literal(d > 0 ? "INF" : "-INF", datatype);
    }
    // 9 and 17 significant digits are enough for any float and any double to read back exactly.
    int digits = datatype == xsd + "float" ? 9 : 17;
    char buf[64];
    for (int p = 1; p <= digits; ++p) {
        std::snprintf(buf, sizeof buf, "%.*Le", p - 1, d);
        if (datatype == xsd + "float"
                ? static_cast<float>(std::strtold(buf, nullptr)) == static_cast<float>(d)
                : static_cast<double>(std::strtold(buf, nullptr)) == static_cast<double>(d)) {
            // If no p matches, buf keeps the form with the most digits.
            break;
        }
    }
    std::string s = buf;
    auto e = s.find('e');
    std::string mantissa = s.substr(0, e);
    // std::stoi reads "+03" as 3, which drops the sign and the leading zero.
    int exponent = std::stoi(s.substr(e + 1));
    if (mantissa.find('.') == std::string::npos) {
        mantissa += ".0";
    }
    return Term::literal(mantissa + "E" + std::to_string(exponent), datatype);
}

bool is_numeric(const Term& t) {
    return number(t).has_value();
}

bool is_string_literal(const Term& t) {
    return t.kind == rdf::TermKind::Literal && t.datatype.empty() && t.language.empty();
}

// SPARQL 1.1, 17.2.2: an ill-typed boolean or number is false, not an error.
std::optional<bool> ebv(const Term& t) {
    // A non-literal has no effective boolean value, which is a type error.
    if (t.kind != rdf::TermKind::Literal) {
        return std::nullopt;
    }
    if (t.datatype == xsd + "boolean") {
        auto b = boolean_value(t);
        // An ill-formed boolean such as "yes"^^xsd:boolean is false.
        return b.value_or(false);
    }
    if (is_string_literal(t)) {
        // A language-tagged literal fails this test. Its local_type is "", so it ends with no
        // value.
        return !t.value.empty();
    }
    std::string type = local_type(t);
    if (integer_types.count(type) || type == "decimal" || type == "float" || type == "double") {
        auto n = number(t);
        if (!n) {
            // An ill-formed number such as "abc"^^xsd:integer is false, not an error.
            return false;
        }
        long double v = n->value();
        return !(v == 0 || std::isnan(v));
    }
    // Any other typed literal, such as an xsd:dateTime, is a type error.
    return std::nullopt;
}

Value call(const std::string& iri, const std::vector<Term>& args) {
    // Only single-argument functions in the XSD namespace with one of the cast target types are
    // handled; xsd:integer("42") becomes cast("integer", "42"). Any other IRI or argument count
    // gives no value.
    if (iri.rfind(xsd, 0) == 0 && args.size() == 1) {
        std::string type = iri.substr(xsd.size());
        if (type == "string" || type == "boolean" || type == "dateTime" || type == "decimal" ||
            type == "float" || type == "double" || integer_types.count(type)) {
            return cast(type, args[0]);
        }
    }
    return std::nullopt;
}

} // namespace varnelo::sparql::fn
