/*
 * Implements the SPARQL built-in functions and publishes them through a name table that
 * find_builtin searches. Most entries take already evaluated arguments plus the Call and return a
 * Value, where std::nullopt marks an evaluation error. BOUND, IF, COALESCE and BNODE get only the
 * Call and evaluate arguments themselves, so errors are seen rather than propagated and untaken
 * branches are never evaluated. String functions share UTF-8 decoding into code points, a static
 * cache of compiled regular expressions, and a size limit that throws QueryTooLarge instead of
 * returning an error.
 */
#include "platform/Regex.hpp"
#include "query/Sparql_Functions_Values.hpp"
#include "query/Sparql_Iri.hpp"
#include "query/Sparql_Lexer.hpp"

#include <cmath>
#include <cstdio>
#include <gnutls/crypto.h>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <utf8proc.h>

namespace varnelo::sparql::fn {

namespace {

// Nested calls multiply lengths (sixteen-fold for a REPLACE of one character by sixteen, twice
// for a CONCAT of a value with itself), so a short query could build gigabytes and run for
// minutes. No literal of a real knowledge base comes near this, and the largest text the program
// takes (10 MB) still fits through ENCODE_FOR_URI.
constexpr std::size_t max_built_string = 64 * 1024 * 1024;

// Throws instead of returning an error value, so an oversized result stops the whole query. The
// message gives the limit in whole megabytes, 64 here from the shift by 20.
void check_built_length(std::size_t length, std::string_view function) {
    if (length > max_built_string) {
        throw QueryTooLarge(std::string(function) + " would build a string of more than " +
                            std::to_string(max_built_string >> 20) +
                            " MB, the most one value of a query may hold");
    }
}

// Builds an untyped literal that carries model's language tag, so string results keep the tag of
// their first argument.
Term string_like(const Term& model, std::string value) {
    return Term::literal(std::move(value), "", model.language);
}

// Decodes one UTF-8 sequence at a time. A byte that starts no valid sequence becomes U+FFFD and
// decoding resumes at the next byte, so malformed input never stops the loop.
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

// Inverse of decode. After a decode, malformed bytes come back as the encoding of U+FFFD, not as
// the original bytes.
std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        lex::append_utf8(out, c);
    }
    return out;
}

// Maps each code point on its own with utf8proc's one-to-one case mappings. For ASCII, "En-GB"
// lower-cases to "en-gb".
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
    // Fails when the first argument is neither a string literal nor language-tagged. A tagged
    // first argument may pair with an untagged second one, so "chat"@fr goes with "ch" but not
    // with "ch"@en.
    if (!is_string_literal(a) && a.language.empty()) {
        return false;
    }
    if (a.kind != rdf::TermKind::Literal || b.kind != rdf::TermKind::Literal) {
        return false;
    }
    if (!b.language.empty()) {
        return a.language == b.language;
    }
    // An untagged second argument passes only without a datatype, so a typed one such as an
    // integer fails.
    return b.datatype.empty();
}

// Emits two lower-case hex digits per byte and reads only as many bytes as the algorithm produces.
// The 64-byte buffer fits SHA-512, the longest digest in the table.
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

// Turns SPARQL flags into inline regex options; any other flag letter or a pattern that fails to
// compile gives nullptr. The q flag quotes the whole pattern while the prefix still applies, so
// "iq" matches literal text ignoring case.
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
    // A pattern that does not compile makes the call an error, not the query.
    try {
        return std::make_unique<Regex>(prefix + body);
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
}

// Memoises by pattern and flags, including failures stored as nullptr, so a bad pattern is not
// recompiled for each solution. Past 1000 entries the map is cleared and every earlier Regex is
// freed, so a returned pointer must not be kept across a later call.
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

// Fills a version-4 UUID template from a generator seeded once, on first use. Each x becomes any
// hex digit and the y one of 8, 9, a or b; the dashes and the 4 stay.
std::string uuid() {
    static std::mt19937_64 rng{std::random_device{}()};
    std::uniform_int_distribution<int> d(0, 15);
    std::string s = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
    static const char* hex = "0123456789abcdef";
    for (char& c : s) {
        if (c == 'x') {
            c = hex[d(rng)];
        } else if (c == 'y') {
            c = hex[8 + d(rng) % 4];
        }
    }
    return s;
}

using Args = std::vector<Term>;

bool is_literal(const Term& t) {
    return t.kind == rdf::TermKind::Literal;
}

// A simple literal or one with a language tag: what the string functions take.
bool stringish(const Term& t) {
    return t.kind == rdf::TermKind::Literal && t.datatype.empty();
}

// IRIs and literals both give their lexical form as a simple literal, dropping datatype and
// language; only blank nodes are an error.
Value str(const Args& a, Call&) {
    if (a[0].kind == rdf::TermKind::Blank) {
        return std::nullopt;
    }
    return Term::literal(a[0].value);
}

Value lang(const Args& a, Call&) {
    return is_literal(a[0]) ? Value(Term::literal(a[0].language)) : std::nullopt;
}

Value datatype(const Args& a, Call&) {
    if (!is_literal(a[0])) {
        return std::nullopt;
    }
    // Tagged literals report rdf:langString. Untyped ones report xsd:string, since strdt stores
    // xsd:string as an empty datatype.
    if (!a[0].language.empty()) {
        return Term::iri(rdf_ns + "langString");
    }
    return Term::iri(a[0].datatype.empty() ? xsd + "string" : a[0].datatype);
}

// Basic filtering of RFC 4647, 3.3.1: "*" matches any tag, a range matches itself and its
// subtags.
Value langmatches(const Args& a, Call&) {
    if (!is_string_literal(a[0]) || !is_string_literal(a[1])) {
        return std::nullopt;
    }
    // Both sides are lower-cased. With range "en", tags "en" and "EN-us" match but "eng" does not,
    // because the prefix test needs the hyphen. "*" never matches the empty LANG of an untagged
    // literal.
    std::string tag = map_case(a[0].value, false), range = map_case(a[1].value, false);
    if (range == "*") {
        return boolean(!tag.empty());
    }
    return boolean(tag == range || (tag.rfind(range + "-", 0) == 0));
}

Value iri(const Args& a, Call& call) {
    if (a[0].kind == rdf::TermKind::Iri) {
        return a[0];
    }
    if (!is_string_literal(a[0])) {
        return std::nullopt;
    }
    // A relative string is resolved against the query's base IRI; with no base, resolve_iri
    // returns it unchanged.
    return Term::iri(resolve_iri(call.base_iri(), a[0].value));
}

Value strlang(const Args& a, Call&) {
    // An empty tag is an error, not a way to build a simple literal.
    if (!is_string_literal(a[0]) || !is_string_literal(a[1]) || a[1].value.empty()) {
        return std::nullopt;
    }
    return Term::literal(a[0].value, "", a[1].value);
}

Value strdt(const Args& a, Call&) {
    if (!is_string_literal(a[0]) || a[1].kind != rdf::TermKind::Iri) {
        return std::nullopt;
    }
    // xsd:string is stored as an empty datatype, the form simple literals have.
    return Term::literal(a[0].value, a[1].value == xsd + "string" ? "" : a[1].value);
}

long long absolute(long long i) {
    return i < 0 ? -i : i;
}

// ABS, CEIL, FLOOR and ROUND keep the argument's numeric type (SPARQL 1.1, 17.4.4).
template <long double (*F)(long double), long long (*I)(long long)>
Value rounding(const Args& a, Call&) {
    auto n = number(a[0]);
    if (!n) {
        return std::nullopt;
    }
    if constexpr (I == absolute) {
        // The magnitude of the least integer has no integer; it becomes a decimal, as the
        // overflow of arithmetic does.
        if (n->type == NumType::Integer && n->i == std::numeric_limits<long long>::min()) {
            n->type = NumType::Decimal;
            // The least integer, -9223372036854775808, becomes a decimal here, which fabs below
            // turns positive.
            n->d = static_cast<long double>(n->i);
        }
    }
    // Integers go through I, which is the identity except for ABS, so CEIL of 7 stays the integer
    // 7. Other types go through F and keep their type.
    if (n->type == NumType::Integer) {
        n->i = I(n->i);
    } else {
        n->d = F(n->d);
    }
    return from_number(*n);
}

long long same(long long i) {
    return i;
}
long double magnitude(long double d) {
    return std::fabs(d);
}
long double ceiling(long double d) {
    return std::ceil(d);
}
long double floor_of(long double d) {
    return std::floor(d);
}
// Halves round toward positive infinity: 2.5 gives 3 and -2.5 gives -2.
long double round_half_up(long double d) {
    return std::floor(d + 0.5L);
}

// Counts code points, not bytes: "é" is two bytes but length 1. Each invalid byte counts as one
// character.
Value str_length(const Args& a, Call&) {
    return stringish(a[0]) ? Value(integer(static_cast<long long>(decode(a[0].value).size())))
                           : std::nullopt;
}

template <bool Upper> Value change_case(const Args& a, Call&) {
    if (!stringish(a[0])) {
        return std::nullopt;
    }
    // A few characters take more bytes in the other case.
    auto changed = map_case(a[0].value, Upper);
    check_built_length(changed.size(), Upper ? "UCASE" : "LCASE");
    return string_like(a[0], std::move(changed));
}

// Keeps ASCII letters, digits and -_.~ and percent-encodes every other byte in upper-case hex, so
// a space becomes %20 and "é" becomes %C3%A9. The result is a simple literal with any tag dropped.
Value encode_for_uri(const Args& a, Call&) {
    if (!stringish(a[0])) {
        return std::nullopt;
    }
    std::string out;
    for (unsigned char c : a[0].value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
        // Checked per byte, so an oversized result throws as soon as it passes the limit.
        check_built_length(out.size(), "ENCODE_FOR_URI");
    }
    return Term::literal(out);
}

// CONTAINS, STRSTARTS and STRENDS on two compatible strings (SPARQL 1.1, 17.4.3.1.2).
template <bool (*Test)(const std::string& s, const std::string& t)>
Value string_test(const Args& a, Call&) {
    if (!compatible(a[0], a[1])) {
        return std::nullopt;
    }
    return boolean(Test(a[0].value, a[1].value));
}

bool contains(const std::string& s, const std::string& t) {
    return s.find(t) != std::string::npos;
}
bool starts_with(const std::string& s, const std::string& t) {
    return s.rfind(t, 0) == 0;
}
bool ends_with(const std::string& s, const std::string& t) {
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// STRBEFORE and STRAFTER: an empty simple literal when the second string does not occur.
template <bool Before> Value string_part(const Args& a, Call&) {
    if (!compatible(a[0], a[1])) {
        return std::nullopt;
    }
    const std::string& s = a[0].value;
    const std::string& t = a[1].value;
    // An empty second string is found at 0, so STRBEFORE gives "" and STRAFTER the whole first
    // string, both keeping its tag. A miss gives an untagged "".
    auto at = s.find(t);
    if (at == std::string::npos) {
        return Term::literal("");
    }
    // STRBEFORE("abc"@en, "b") gives "a"@en and STRAFTER gives "c"@en.
    return string_like(a[0], Before ? s.substr(0, at) : s.substr(at + t.size()));
}

// The language tag survives only when every argument has the same one (SPARQL 1.1,
// 17.4.3.12).
Value concat(const Args& args, Call&) {
    // Lengths are summed before any type check, so an oversized CONCAT throws even when a later
    // argument would make it an error.
    std::size_t length = 0;
    for (const auto& t : args) {
        length += t.value.size();
    }
    check_built_length(length, "CONCAT");
    std::string out;
    out.reserve(length);
    std::optional<std::string> lang;
    bool same_lang = true;
    for (const auto& t : args) {
        if (!stringish(t)) {
            return std::nullopt;
        }
        out += t.value;
        // Each later tag is checked against the first. "a"@en, "b"@en gives "ab"@en, while "a"@en,
        // "b" gives "ab"; with no arguments the result is "".
        if (!lang) {
            lang = t.language;
        } else if (*lang != t.language) {
            same_lang = false;
        }
    }
    return Term::literal(out, "", same_lang && lang ? *lang : "");
}

// Positions count characters from 1 and are rounded; a start before 1 still shortens the
// length (XPath fn:substring, which SPARQL 1.1, 17.4.3.3 follows).
Value substr(const Args& a, Call&) {
    if (!stringish(a[0])) {
        return std::nullopt;
    }
    auto start = number(a[1]);
    if (!start) {
        return std::nullopt;
    }
    std::u32string s = decode(a[0].value);
    // Start and length are rounded half up, and position p is kept when from <= p < to.
    // SUBSTR("hello", 0, 3) keeps positions 1 and 2, giving "he"; SUBSTR("hello", 1.5, 2.6) has
    // from 2 and to 5, giving "ell".
    long double from = std::floor(start->value() + 0.5L);
    long double to = INFINITY;
    if (a.size() > 2) {
        auto len = number(a[2]);
        if (!len) {
            return std::nullopt;
        }
        to = from + std::floor(len->value() + 0.5L);
    }
    std::u32string out;
    // A NaN start or length makes every test false and gives "".
    for (std::size_t i = 0; i < s.size(); ++i) {
        long double pos = static_cast<long double>(i + 1);
        if (pos >= from && pos < to) {
            out += s[i];
        }
    }
    return string_like(a[0], encode(out));
}

// The pattern of REGEX and REPLACE, with the flags argument at `flags_at` when present.
const Regex* pattern_of(const Args& a, std::size_t flags_at) {
    // Null for a typed text, a non-string pattern or flags, bad flag letters, or a pattern that
    // does not compile.
    if (!stringish(a[0]) || !is_string_literal(a[1])) {
        return nullptr;
    }
    std::string flags;
    if (a.size() > flags_at) {
        if (!is_string_literal(a[flags_at])) {
            return nullptr;
        }
        flags = a[flags_at].value;
    }
    return cached_regex(a[1].value, flags);
}

Value regex(const Args& a, Call&) {
    const Regex* re = pattern_of(a, 2);
    if (!re) {
        return std::nullopt;
    }
    // Searches anywhere in the text; only an anchored pattern must match the whole string.
    return boolean(re->contains(a[0].value));
}

// A pattern that matches the empty string is an error (XPath fn:replace).
Value replace(const Args& a, Call&) {
    if (!is_string_literal(a[2])) {
        return std::nullopt;
    }
    const Regex* re = pattern_of(a, 3);
    // A pattern such as "a*" is rejected even when the text contains an "a".
    if (!re || re->matches("")) {
        return std::nullopt;
    }
    const std::string& r = a[2].value;
    std::string out;
    std::size_t last = 0;
    re->for_each_match(a[0].value, [&](const Regex::Match& m) {
        out.append(a[0].value, last, m.begin - last);
        for (std::size_t i = 0; i < r.size(); ++i) {
            // A backslash copies the next character, so \$ gives a dollar sign. A trailing
            // backslash or dollar is copied as is.
            if (r[i] == '\\' && i + 1 < r.size()) {
                out += r[++i];
            } else if (r[i] == '$' && i + 1 < r.size() &&
                       std::isdigit(static_cast<unsigned char>(r[i + 1]))) {
                // Only one digit is read, so $12 is group 1 followed by "2". A group number past
                // the groups, or one with no captured text, adds nothing.
                std::size_t group = static_cast<std::size_t>(r[++i] - '0');
                if (group < m.groups.size() && m.groups[group]) {
                    out += *m.groups[group];
                }
            } else {
                out += r[i];
            }
        }
        last = m.end;
        // Checked after each match, so runaway growth stops early.
        check_built_length(out.size(), "REPLACE");
    });
    out.append(a[0].value, last, std::string::npos);
    check_built_length(out.size(), "REPLACE");
    return string_like(a[0], std::move(out));
}

template <gnutls_digest_algorithm_t Algorithm> Value digest(const Args& a, Call&) {
    if (!is_string_literal(a[0])) {
        return std::nullopt;
    }
    return Term::literal(hash(Algorithm, a[0].value));
}

// YEAR, MONTH, DAY, HOURS and MINUTES of an xsd:dateTime.
template <int DateTime::*Field> Value date_part(const Args& a, Call&) {
    auto d = datetime(a[0]);
    // Each instantiation reads one field; an argument that does not parse as a date-time is an
    // error.
    return d ? Value(integer((*d).*Field)) : std::nullopt;
}

// The seconds as written, so that a fraction keeps its digits.
Value seconds(const Args& a, Call&) {
    if (!datetime(a[0])) {
        return std::nullopt;
    }
    const std::string& v = a[0].value;
    // The first colon after T ends the hour; skipping four characters passes it, the minutes and
    // the second colon. "...T10:20:30.250+02:00" yields "30.250", and the scan stops at the
    // timezone sign.
    std::string s = v.substr(v.find(':', v.find('T')) + 4);
    std::size_t k = 0;
    while (k < s.size() && (std::isdigit(static_cast<unsigned char>(s[k])) || s[k] == '.')) {
        ++k;
    }
    return Term::literal(s.substr(0, k), xsd + "decimal");
}

// An xsd:dayTimeDuration; an error for a date-time without a timezone (SPARQL 1.1,
// 17.4.5.8).
Value timezone_of(const Args& a, Call&) {
    auto d = datetime(a[0]);
    if (!d || !d->has_tz) {
        return std::nullopt;
    }
    if (d->tz_minutes == 0) {
        return Term::literal("PT0S", xsd + "dayTimeDuration");
    }
    // The sign becomes a leading minus, and a zero hour or minute part is left out, so -90 gives
    // -PT1H30M and 30 gives PT30M.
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

// The timezone as written; an empty string, not an error, when there is none.
Value tz(const Args& a, Call&) {
    auto d = datetime(a[0]);
    if (!d) {
        return std::nullopt;
    }
    if (!d->has_tz) {
        return Term::literal("");
    }
    if (a[0].value.back() == 'Z') {
        return Term::literal("Z");
    }
    // Apart from Z, which is reported as written, a timezone is the last six characters, such as
    // +02:00.
    return Term::literal(a[0].value.substr(a[0].value.size() - 6));
}

Value random_double(const Args&, Call&) {
    static std::mt19937_64 rng{std::random_device{}()};
    // Uniform over [0, 1), from a generator seeded once and kept across calls.
    return make_double(std::uniform_real_distribution<double>(0, 1)(rng), xsd + "double");
}

// BOUND, IF and COALESCE see an argument's error instead of failing on it (SPARQL 1.1,
// 17.4.1); IF evaluates only the branch it takes.
Value bound(Call& call) {
    return boolean(call.arg(0).has_value());
}

Value if_form(Call& call) {
    auto c = call.arg(0);
    // A condition that errors or has no effective boolean value makes IF an error. Otherwise only
    // the chosen argument is evaluated, and its error passes through.
    auto b = c ? ebv(*c) : std::nullopt;
    if (!b) {
        return std::nullopt;
    }
    return call.arg(*b ? 1 : 2);
}

// Stops at the first argument without an error and never evaluates later ones. With none, or all
// failing, the result is an error.
Value coalesce(Call& call) {
    for (std::size_t i = 0; i < call.size(); ++i) {
        if (auto v = call.arg(i)) {
            return v;
        }
    }
    return std::nullopt;
}

// BNODE(str) gives the same node for the same string within one solution (SPARQL 1.1,
// 17.4.2.9).
Value bnode(Call& call) {
    // With no argument, a fresh label. A string is passed by address so blank_label can map equal
    // strings to one node.
    if (call.size() == 0) {
        return Term::blank(call.blank_label(nullptr));
    }
    auto a = call.arg(0);
    if (!a || !is_string_literal(*a)) {
        return std::nullopt;
    }
    return Term::blank(call.blank_label(&a->value));
}

Value now(const Args&, Call& call) {
    return call.now();
}

Value uuid_iri(const Args&, Call&) {
    return Term::iri("urn:uuid:" + uuid());
}

Value struuid(const Args&, Call&) {
    return Term::literal(uuid());
}

// Compares whole terms, so "1" and "01" as xsd:integer are different terms even though = finds
// them equal.
Value same_term(const Args& a, Call&) {
    return boolean(a[0] == a[1]);
}

template <rdf::TermKind Kind> Value is_kind(const Args& a, Call&) {
    return boolean(a[0].kind == Kind);
}

Value numeric_test(const Args& a, Call&) {
    return boolean(is_numeric(a[0]));
}

// As a maximum arity, this value is larger than any argument count. In the table, an entry whose
// fourth field is nullptr is served by the call-taking form after it; IRI/URI and ISIRI/ISURI
// share one implementation each.
constexpr std::size_t any = static_cast<std::size_t>(-1);

// Every built-in function the parser knows; the name is the upper-case keyword.
const Builtin builtins[] = {
    {"STR", 1, 1, str},
    {"LANG", 1, 1, lang},
    {"LANGMATCHES", 2, 2, langmatches},
    {"DATATYPE", 1, 1, datatype},
    {"BOUND", 1, 1, nullptr, bound, true},
    {"IRI", 1, 1, iri},
    {"URI", 1, 1, iri},
    {"BNODE", 0, 1, nullptr, bnode},
    {"RAND", 0, 0, random_double},
    {"ABS", 1, 1, rounding<magnitude, absolute>},
    {"CEIL", 1, 1, rounding<ceiling, same>},
    {"FLOOR", 1, 1, rounding<floor_of, same>},
    {"ROUND", 1, 1, rounding<round_half_up, same>},
    {"CONCAT", 0, any, concat},
    {"STRLEN", 1, 1, str_length},
    {"UCASE", 1, 1, change_case<true>},
    {"LCASE", 1, 1, change_case<false>},
    {"ENCODE_FOR_URI", 1, 1, encode_for_uri},
    {"CONTAINS", 2, 2, string_test<contains>},
    {"STRSTARTS", 2, 2, string_test<starts_with>},
    {"STRENDS", 2, 2, string_test<ends_with>},
    {"STRBEFORE", 2, 2, string_part<true>},
    {"STRAFTER", 2, 2, string_part<false>},
    {"YEAR", 1, 1, date_part<&DateTime::year>},
    {"MONTH", 1, 1, date_part<&DateTime::month>},
    {"DAY", 1, 1, date_part<&DateTime::day>},
    {"HOURS", 1, 1, date_part<&DateTime::hour>},
    {"MINUTES", 1, 1, date_part<&DateTime::minute>},
    {"SECONDS", 1, 1, seconds},
    {"TIMEZONE", 1, 1, timezone_of},
    {"TZ", 1, 1, tz},
    {"NOW", 0, 0, now},
    {"UUID", 0, 0, uuid_iri},
    {"STRUUID", 0, 0, struuid},
    {"MD5", 1, 1, digest<GNUTLS_DIG_MD5>},
    {"SHA1", 1, 1, digest<GNUTLS_DIG_SHA1>},
    {"SHA256", 1, 1, digest<GNUTLS_DIG_SHA256>},
    {"SHA384", 1, 1, digest<GNUTLS_DIG_SHA384>},
    {"SHA512", 1, 1, digest<GNUTLS_DIG_SHA512>},
    {"COALESCE", 0, any, nullptr, coalesce},
    {"IF", 3, 3, nullptr, if_form},
    {"STRLANG", 2, 2, strlang},
    {"STRDT", 2, 2, strdt},
    {"SAMETERM", 2, 2, same_term},
    {"ISIRI", 1, 1, is_kind<rdf::TermKind::Iri>},
    {"ISURI", 1, 1, is_kind<rdf::TermKind::Iri>},
    {"ISBLANK", 1, 1, is_kind<rdf::TermKind::Blank>},
    {"ISLITERAL", 1, 1, is_kind<rdf::TermKind::Literal>},
    {"ISNUMERIC", 1, 1, numeric_test},
    {"REGEX", 2, 3, regex},
    {"SUBSTR", 2, 3, substr},
    {"REPLACE", 3, 4, replace},
};

} // namespace

// Linear, case-sensitive search, so callers must pass the upper-case keyword; an unknown name
// gives nullptr. The pointer refers to the static table.
const Builtin* find_builtin(std::string_view name) {
    for (const auto& b : builtins) {
        if (b.name == name) {
            return &b;
        }
    }
    return nullptr;
}

} // namespace varnelo::sparql::fn
