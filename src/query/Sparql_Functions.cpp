#include "query/Sparql_Functions.hpp"

#include "platform/Regex.hpp"
#include "query/Sparql_Iri.hpp"
#include "query/Sparql_Lexer.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <gnutls/crypto.h>
#include <map>
#include <memory>
#include <set>
#include <utf8proc.h>

namespace varnelo::sparql::fn {

const std::string xsd = "http://www.w3.org/2001/XMLSchema#";
const std::string rdf_ns = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

namespace {

enum class NumType { Integer = 0, Decimal = 1, Float = 2, Double = 3 };

struct Number {
    NumType type = NumType::Integer;
    long long i = 0;
    long double d = 0;
    long double value() const { return type == NumType::Integer ? static_cast<long double>(i) : d; }
};

const std::set<std::string> integer_types = {"integer",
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

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\n\r");
    auto e = s.find_last_not_of(" \t\n\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

bool valid_integer(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        s.remove_prefix(1);
    }
    return all_digits(s);
}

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

std::string local_type(const Term& t) {
    if (t.datatype.rfind(xsd, 0) == 0) {
        return t.datatype.substr(xsd.size());
    }
    return {};
}

std::optional<Number> number(const Term& t) {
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
        return make_double(static_cast<float>(n.d), xsd + "float");
    case NumType::Double:
        break;
    }
    return make_double(n.d, xsd + "double");
}

struct DateTime {
    long long seconds_whole = 0; // since an epoch, timezone applied
    long double fraction = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    long double second = 0;
    bool has_tz = false;
    int tz_minutes = 0;
};

std::optional<DateTime> parse_datetime(const std::string& s) {
    DateTime d;
    int consumed = 0;
    bool negative_year = !s.empty() && s[0] == '-';
    const char* p = s.c_str() + (negative_year ? 1 : 0);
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
    if (sec.size() < 2 || !valid_decimal(sec)) {
        return std::nullopt;
    }
    d.second = std::strtold(sec.c_str(), nullptr);
    std::string tz = rest.substr(k);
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
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 24 || d.minute > 59 ||
        d.second >= 61) {
        return std::nullopt;
    }
    // Days from civil (proleptic Gregorian).
    long long y = d.year - (d.month <= 2 ? 1 : 0);
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long mp = (d.month + 9) % 12;
    long long doy = (153 * mp + 2) / 5 + d.day - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long long days = era * 146097 + doe - 719468;
    auto whole = static_cast<long long>(std::floor(d.second));
    d.fraction = d.second - static_cast<long double>(whole);
    d.seconds_whole = days * 86400 + d.hour * 3600 + d.minute * 60 + whole - d.tz_minutes * 60LL;
    return d;
}

std::optional<DateTime> datetime(const Term& t) {
    if (t.kind != rdf::TermKind::Literal || t.datatype != xsd + "dateTime") {
        return std::nullopt;
    }
    return parse_datetime(t.value);
}

std::optional<bool> boolean_value(const Term& t) {
    if (t.kind != rdf::TermKind::Literal || t.datatype != xsd + "boolean") {
        return std::nullopt;
    }
    if (t.value == "true" || t.value == "1") {
        return true;
    }
    if (t.value == "false" || t.value == "0") {
        return false;
    }
    return std::nullopt;
}

Term string_like(const Term& model, std::string value) {
    return Term::literal(std::move(value), "", model.language);
}

std::u32string decode(const std::string& s) {
    std::u32string out;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    utf8proc_ssize_t pos = 0;
    const auto size = static_cast<utf8proc_ssize_t>(s.size());
    while (pos < size) {
        utf8proc_int32_t cp = 0;
        auto len = utf8proc_iterate(bytes + pos, size - pos, &cp);
        if (len <= 0) {
            cp = 0xFFFD;
            len = 1;
        }
        out += static_cast<char32_t>(cp);
        pos += len;
    }
    return out;
}

std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        lex::append_utf8(out, c);
    }
    return out;
}

std::string map_case(const std::string& s, bool to_upper) {
    std::u32string cps = decode(s);
    for (char32_t& c : cps) {
        c = static_cast<char32_t>(to_upper ? utf8proc_toupper(static_cast<utf8proc_int32_t>(c))
                                           : utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
    }
    return encode(cps);
}

// Arguments of the two-string functions must be compatible: same language, or the second
// without one.
bool compatible(const Term& a, const Term& b) {
    if (!is_string_literal(a) && a.language.empty()) {
        return false;
    }
    if (a.kind != rdf::TermKind::Literal || b.kind != rdf::TermKind::Literal) {
        return false;
    }
    if (!b.language.empty()) {
        return a.language == b.language;
    }
    return b.datatype.empty();
}

bool is_plain_string(const Term& t) {
    return t.kind == rdf::TermKind::Literal && t.datatype.empty();
}

std::string hash(gnutls_digest_algorithm_t algo, const std::string& s) {
    unsigned char out[64];
    gnutls_hash_fast(algo, s.data(), s.size(), out);
    std::string hex;
    static const char* digits = "0123456789abcdef";
    for (unsigned i = 0; i < gnutls_hash_get_len(algo); ++i) {
        hex += digits[out[i] >> 4];
        hex += digits[out[i] & 15];
    }
    return hex;
}

std::unique_ptr<Regex> compile_regex(const std::string& pattern, const std::string& flags) {
    std::string prefix;
    std::string body = pattern;
    for (char f : flags) {
        switch (f) {
        case 'i':
            prefix += "(?i)";
            break;
        case 's':
            prefix += "(?s)";
            break;
        case 'm':
            prefix += "(?m)";
            break;
        case 'x':
            prefix += "(?x)";
            break;
        case 'q':
            body = "\\Q" + pattern + "\\E";
            break;
        default:
            return nullptr;
        }
    }
    try {
        return std::make_unique<Regex>(prefix + body);
    } catch (const std::runtime_error&) {
        return nullptr;
    }
}

const Regex* cached_regex(const std::string& pattern, const std::string& flags) {
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<Regex>> cache;
    auto key = std::make_pair(pattern, flags);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 1000) {
            cache.clear();
        }
        it = cache.emplace(key, compile_regex(pattern, flags)).first;
    }
    return it->second.get();
}

// The string form of a typed value: numbers and booleans in their canonical form.
std::string canonical_text(const Term& t) {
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
    if (n->type == NumType::Decimal ||
        (std::isfinite(v) && (v == 0 || (std::fabs(v) >= 1e-6L && std::fabs(v) < 1e6L)))) {
        std::string s =
            n->type == NumType::Decimal
                ? make_decimal(v).value
                : make_decimal(std::strtold(make_double(v, t.datatype).value.c_str(), nullptr))
                      .value;
        if (s.size() > 2 && s.ends_with(".0")) {
            s.resize(s.size() - 2);
        }
        return s;
    }
    return make_double(v, t.datatype).value;
}

Value cast(const std::string& type, const Term& t) {
    if (t.kind == rdf::TermKind::Blank) {
        return std::nullopt;
    }
    if (type == "string") {
        return Term::literal(t.kind == rdf::TermKind::Literal ? canonical_text(t) : t.value);
    }
    if (t.kind == rdf::TermKind::Iri) {
        return std::nullopt;
    }
    auto num = number(t);
    auto b = boolean_value(t);
    std::string lex = trim(t.value);
    bool from_string = is_plain_string(t);
    if (!num && !b && !from_string && t.datatype != xsd + "dateTime") {
        if (!t.datatype.empty() &&
            (integer_types.count(local_type(t)) || local_type(t) == "decimal" ||
             local_type(t) == "float" || local_type(t) == "double" || local_type(t) == "boolean")) {
            return std::nullopt;
        }
    }
    if (type == "boolean") {
        if (b) {
            return boolean(*b);
        }
        if (num) {
            long double v = num->value();
            return boolean(!(v == 0 || std::isnan(v)));
        }
        if (from_string && (lex == "true" || lex == "1" || lex == "false" || lex == "0")) {
            return boolean(lex == "true" || lex == "1");
        }
        return std::nullopt;
    }
    if (type == "dateTime") {
        if ((from_string || t.datatype == xsd + "dateTime") && parse_datetime(lex)) {
            return Term::literal(lex, xsd + "dateTime");
        }
        return std::nullopt;
    }
    if (integer_types.count(type) || type == "decimal" || type == "float" || type == "double") {
        Number n;
        if (b) {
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
                if (std::isnan(n.d) || std::isinf(n.d)) {
                    return std::nullopt;
                }
                n.i = static_cast<long long>(std::trunc(n.d));
            }
            return Term::literal(std::to_string(n.i), xsd + type);
        }
        if (type == "decimal") {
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

Term make_double(long double d, const std::string& datatype) {
    if (std::isnan(d)) {
        return Term::literal("NaN", datatype);
    }
    if (std::isinf(d)) {
        return Term::literal(d > 0 ? "INF" : "-INF", datatype);
    }
    int digits = datatype == xsd + "float" ? 9 : 17;
    char buf[64];
    for (int p = 1; p <= digits; ++p) {
        std::snprintf(buf, sizeof buf, "%.*Le", p - 1, d);
        if (datatype == xsd + "float"
                ? static_cast<float>(std::strtold(buf, nullptr)) == static_cast<float>(d)
                : static_cast<double>(std::strtold(buf, nullptr)) == static_cast<double>(d)) {
            break;
        }
    }
    std::string s = buf;
    auto e = s.find('e');
    std::string mantissa = s.substr(0, e);
    int exponent = std::stoi(s.substr(e + 1));
    if (mantissa.find('.') == std::string::npos) {
        mantissa += ".0";
    }
    return Term::literal(mantissa + "E" + std::to_string(exponent), datatype);
}

bool is_numeric(const Term& t) {
    return number(t).has_value();
}

std::optional<long double> numeric_value(const Term& t) {
    auto n = number(t);
    if (!n) {
        return std::nullopt;
    }
    return n->value();
}

bool is_string_literal(const Term& t) {
    return t.kind == rdf::TermKind::Literal && t.datatype.empty() && t.language.empty();
}

std::optional<bool> ebv(const Term& t) {
    if (t.kind != rdf::TermKind::Literal) {
        return std::nullopt;
    }
    if (t.datatype == xsd + "boolean") {
        auto b = boolean_value(t);
        return b.value_or(false);
    }
    if (is_string_literal(t)) {
        return !t.value.empty();
    }
    std::string type = local_type(t);
    if (integer_types.count(type) || type == "decimal" || type == "float" || type == "double") {
        auto n = number(t);
        if (!n) {
            return false;
        }
        long double v = n->value();
        return !(v == 0 || std::isnan(v));
    }
    return std::nullopt;
}

std::optional<bool> compare(const std::string& op, const Term& a, const Term& b) {
    auto result = [&](int c) -> std::optional<bool> {
        if (op == "=")
            return c == 0;
        if (op == "!=")
            return c != 0;
        if (op == "<")
            return c < 0;
        if (op == ">")
            return c > 0;
        if (op == "<=")
            return c <= 0;
        return c >= 0;
    };
    bool equality = op == "=" || op == "!=";
    auto na = number(a), nb = number(b);
    if (na && nb) {
        long double x = na->value(), y = nb->value();
        if (na->type == NumType::Integer && nb->type == NumType::Integer) {
            return result(na->i < nb->i ? -1 : na->i > nb->i ? 1 : 0);
        }
        if (std::isnan(x) || std::isnan(y)) {
            return op == "!=";
        }
        return result(x < y ? -1 : x > y ? 1 : 0);
    }
    if (is_string_literal(a) && is_string_literal(b)) {
        int c = a.value.compare(b.value);
        return result(c < 0 ? -1 : c > 0 ? 1 : 0);
    }
    auto ba = boolean_value(a), bb = boolean_value(b);
    if (ba && bb) {
        return result(static_cast<int>(*ba) - static_cast<int>(*bb));
    }
    auto da = datetime(a), db = datetime(b);
    if (da && db) {
        if (da->has_tz != db->has_tz) {
            return std::nullopt;
        }
        long double x = static_cast<long double>(da->seconds_whole) + da->fraction;
        long double y = static_cast<long double>(db->seconds_whole) + db->fraction;
        return result(x < y ? -1 : x > y ? 1 : 0);
    }
    if (!equality) {
        return std::nullopt;
    }
    if (a == b) {
        return result(0);
    }
    if (a.kind != rdf::TermKind::Literal || b.kind != rdf::TermKind::Literal) {
        return result(1);
    }
    // Two literals that are different terms: unequal when both are of kinds whose values we
    // know, a type error otherwise.
    auto known = [](const Term& t) {
        if (t.datatype.empty()) {
            return true;
        }
        std::string type = local_type(t);
        return (integer_types.count(type) || type == "decimal" || type == "float" ||
                type == "double" || type == "boolean" || type == "dateTime") &&
               (is_numeric(t) || boolean_value(t) || datetime(t));
    };
    if (known(a) && known(b)) {
        return result(1);
    }
    return std::nullopt;
}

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
        if (auto lt = compare("<", *a, *b); lt && *lt) {
            return -1;
        }
        if (auto gt = compare(">", *a, *b); gt && *gt) {
            return 1;
        }
        if (auto eq = compare("=", *a, *b);
            eq && *eq && !(is_numeric(*a) && a->datatype != b->datatype)) {
            return 0;
        }
        // Plain literals before typed ones, then by datatype and language.
        if (a->datatype != b->datatype) {
            return a->datatype < b->datatype ? -1 : 1;
        }
        if (a->language != b->language) {
            return a->language < b->language ? -1 : 1;
        }
    }
    int c = a->value.compare(b->value);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

Value arithmetic(char op, const Term& a, const Term& b) {
    auto na = number(a), nb = number(b);
    if (!na || !nb) {
        return std::nullopt;
    }
    NumType type = std::max(na->type, nb->type);
    Number r;
    r.type = type;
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
        if (y == 0 && r.type == NumType::Decimal) {
            return std::nullopt;
        }
        r.d = x / y;
    }
    return from_number(r);
}

Value call(const std::string& iri, const std::vector<Term>& args) {
    if (iri.rfind(xsd, 0) == 0 && args.size() == 1) {
        std::string type = iri.substr(xsd.size());
        if (type == "string" || type == "boolean" || type == "dateTime" || type == "decimal" ||
            type == "float" || type == "double" || integer_types.count(type)) {
            return cast(type, args[0]);
        }
    }
    return std::nullopt;
}

Value builtin(const std::string& name, const std::vector<Term>& args, const std::string& base) {
    using rdf::TermKind;
    const Term* a = args.empty() ? nullptr : &args[0];
    const Term* b = args.size() > 1 ? &args[1] : nullptr;
    auto literal_arg = [&](const Term& t) {
        return t.kind == TermKind::Literal;
    };
    auto stringish = [&](const Term& t) {
        return t.kind == TermKind::Literal && t.datatype.empty();
    };
    if (name == "STR") {
        if (a->kind == TermKind::Blank) {
            return std::nullopt;
        }
        return Term::literal(a->value);
    }
    if (name == "LANG") {
        return literal_arg(*a) ? Value(Term::literal(a->language)) : std::nullopt;
    }
    if (name == "DATATYPE") {
        if (!literal_arg(*a)) {
            return std::nullopt;
        }
        if (!a->language.empty()) {
            return Term::iri(rdf_ns + "langString");
        }
        return Term::iri(a->datatype.empty() ? xsd + "string" : a->datatype);
    }
    if (name == "LANGMATCHES") {
        if (!is_string_literal(*a) || !is_string_literal(*b)) {
            return std::nullopt;
        }
        std::string tag = map_case(a->value, false), range = map_case(b->value, false);
        if (range == "*") {
            return boolean(!tag.empty());
        }
        return boolean(tag == range || (tag.rfind(range + "-", 0) == 0));
    }
    if (name == "ISIRI") {
        return boolean(a->kind == TermKind::Iri);
    }
    if (name == "ISBLANK") {
        return boolean(a->kind == TermKind::Blank);
    }
    if (name == "ISLITERAL") {
        return boolean(a->kind == TermKind::Literal);
    }
    if (name == "ISNUMERIC") {
        return boolean(is_numeric(*a));
    }
    if (name == "SAMETERM") {
        return boolean(*a == *b);
    }
    if (name == "IRI") {
        if (a->kind == TermKind::Iri) {
            return *a;
        }
        if (!is_string_literal(*a)) {
            return std::nullopt;
        }
        return Term::iri(resolve_iri(base, a->value));
    }
    if (name == "STRLANG") {
        if (!is_string_literal(*a) || !is_string_literal(*b) || b->value.empty()) {
            return std::nullopt;
        }
        return Term::literal(a->value, "", b->value);
    }
    if (name == "STRDT") {
        if (!is_string_literal(*a) || b->kind != TermKind::Iri) {
            return std::nullopt;
        }
        return Term::literal(a->value, b->value == xsd + "string" ? "" : b->value);
    }
    if (name == "ABS" || name == "CEIL" || name == "FLOOR" || name == "ROUND") {
        auto n = number(*a);
        if (!n) {
            return std::nullopt;
        }
        if (n->type == NumType::Integer) {
            if (name == "ABS") {
                n->i = n->i < 0 ? -n->i : n->i;
            }
            return from_number(*n);
        }
        if (name == "ABS")
            n->d = std::fabs(n->d);
        if (name == "CEIL")
            n->d = std::ceil(n->d);
        if (name == "FLOOR")
            n->d = std::floor(n->d);
        if (name == "ROUND")
            n->d = std::floor(n->d + 0.5L);
        return from_number(*n);
    }
    if (name == "STRLEN") {
        return stringish(*a) ? Value(integer(static_cast<long long>(decode(a->value).size())))
                             : std::nullopt;
    }
    if (name == "UCASE" || name == "LCASE") {
        return stringish(*a) ? Value(string_like(*a, map_case(a->value, name == "UCASE")))
                             : std::nullopt;
    }
    if (name == "ENCODE_FOR_URI") {
        if (!stringish(*a)) {
            return std::nullopt;
        }
        std::string out;
        for (unsigned char c : a->value) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
        return Term::literal(out);
    }
    if (name == "CONTAINS" || name == "STRSTARTS" || name == "STRENDS" || name == "STRBEFORE" ||
        name == "STRAFTER") {
        if (!compatible(*a, *b)) {
            return std::nullopt;
        }
        const std::string& s = a->value;
        const std::string& t = b->value;
        if (name == "CONTAINS") {
            return boolean(s.find(t) != std::string::npos);
        }
        if (name == "STRSTARTS") {
            return boolean(s.rfind(t, 0) == 0);
        }
        if (name == "STRENDS") {
            return boolean(s.size() >= t.size() &&
                           s.compare(s.size() - t.size(), t.size(), t) == 0);
        }
        auto at = s.find(t);
        if (at == std::string::npos) {
            return Term::literal("");
        }
        std::string part = name == "STRBEFORE" ? s.substr(0, at) : s.substr(at + t.size());
        if (part.empty() && t.empty() == false && b->language.empty() && a->language.empty()) {
            return Term::literal("");
        }
        return string_like(*a, part);
    }
    if (name == "CONCAT") {
        std::string out;
        std::optional<std::string> lang;
        bool same_lang = true;
        for (const auto& t : args) {
            if (!stringish(t)) {
                return std::nullopt;
            }
            out += t.value;
            if (!lang) {
                lang = t.language;
            } else if (*lang != t.language) {
                same_lang = false;
            }
        }
        return Term::literal(out, "", same_lang && lang ? *lang : "");
    }
    if (name == "SUBSTR") {
        if (!stringish(*a)) {
            return std::nullopt;
        }
        auto start = number(*b);
        if (!start) {
            return std::nullopt;
        }
        std::u32string s = decode(a->value);
        long double from = std::floor(start->value() + 0.5L);
        long double to = INFINITY;
        if (args.size() > 2) {
            auto len = number(args[2]);
            if (!len) {
                return std::nullopt;
            }
            to = from + std::floor(len->value() + 0.5L);
        }
        std::u32string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            long double pos = static_cast<long double>(i + 1);
            if (pos >= from && pos < to) {
                out += s[i];
            }
        }
        return string_like(*a, encode(out));
    }
    if (name == "REGEX" || name == "REPLACE") {
        std::size_t flags_at = name == "REGEX" ? 2 : 3;
        if (!stringish(*a) || !is_string_literal(*b)) {
            return std::nullopt;
        }
        if (name == "REPLACE" && !is_string_literal(args[2])) {
            return std::nullopt;
        }
        std::string flags;
        if (args.size() > flags_at) {
            if (!is_string_literal(args[flags_at])) {
                return std::nullopt;
            }
            flags = args[flags_at].value;
        }
        const Regex* re = cached_regex(b->value, flags);
        if (!re) {
            return std::nullopt;
        }
        if (name == "REGEX") {
            return boolean(re->contains(a->value));
        }
        if (re->matches("")) {
            return std::nullopt;
        }
        const std::string& r = args[2].value;
        std::string out;
        std::size_t last = 0;
        for (const auto& m : re->find_all(a->value)) {
            out.append(a->value, last, m.begin - last);
            for (std::size_t i = 0; i < r.size(); ++i) {
                if (r[i] == '\\' && i + 1 < r.size()) {
                    out += r[++i];
                } else if (r[i] == '$' && i + 1 < r.size() &&
                           std::isdigit(static_cast<unsigned char>(r[i + 1]))) {
                    std::size_t group = static_cast<std::size_t>(r[++i] - '0');
                    if (group < m.groups.size() && m.groups[group]) {
                        out += *m.groups[group];
                    }
                } else {
                    out += r[i];
                }
            }
            last = m.end;
        }
        out.append(a->value, last, std::string::npos);
        return string_like(*a, out);
    }
    if (name == "MD5" || name == "SHA1" || name == "SHA256" || name == "SHA384" ||
        name == "SHA512") {
        if (!is_string_literal(*a)) {
            return std::nullopt;
        }
        static const std::map<std::string, gnutls_digest_algorithm_t> algos = {
            {"MD5", GNUTLS_DIG_MD5},
            {"SHA1", GNUTLS_DIG_SHA1},
            {"SHA256", GNUTLS_DIG_SHA256},
            {"SHA384", GNUTLS_DIG_SHA384},
            {"SHA512", GNUTLS_DIG_SHA512}};
        return Term::literal(hash(algos.at(name), a->value));
    }
    if (name == "YEAR" || name == "MONTH" || name == "DAY" || name == "HOURS" ||
        name == "MINUTES" || name == "SECONDS" || name == "TIMEZONE" || name == "TZ") {
        auto d = datetime(*a);
        if (!d) {
            return std::nullopt;
        }
        if (name == "YEAR")
            return integer(d->year);
        if (name == "MONTH")
            return integer(d->month);
        if (name == "DAY")
            return integer(d->day);
        if (name == "HOURS")
            return integer(d->hour);
        if (name == "MINUTES")
            return integer(d->minute);
        if (name == "SECONDS") {
            std::string s = a->value.substr(a->value.find(':', a->value.find('T')) + 4);
            std::size_t k = 0;
            while (k < s.size() &&
                   (std::isdigit(static_cast<unsigned char>(s[k])) || s[k] == '.')) {
                ++k;
            }
            return Term::literal(s.substr(0, k), xsd + "decimal");
        }
        if (name == "TZ") {
            if (!d->has_tz) {
                return Term::literal("");
            }
            if (a->value.back() == 'Z') {
                return Term::literal("Z");
            }
            return Term::literal(a->value.substr(a->value.size() - 6));
        }
        if (!d->has_tz) {
            return std::nullopt;
        }
        if (d->tz_minutes == 0) {
            return Term::literal("PT0S", xsd + "dayTimeDuration");
        }
        int m = std::abs(d->tz_minutes);
        std::string out = d->tz_minutes < 0 ? "-PT" : "PT";
        if (m / 60) {
            out += std::to_string(m / 60) + "H";
        }
        if (m % 60) {
            out += std::to_string(m % 60) + "M";
        }
        return Term::literal(out, xsd + "dayTimeDuration");
    }
    return std::nullopt;
}

} // namespace varnelo::sparql::fn
