#include "platform/Regex.hpp"
#include "query/Sparql_Functions_Values.hpp"
#include "query/Sparql_Iri.hpp"
#include "query/Sparql_Lexer.hpp"

#include <cmath>
#include <cstdio>
#include <gnutls/crypto.h>
#include <map>
#include <memory>
#include <utf8proc.h>

namespace varnelo::sparql::fn {

namespace {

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
} // namespace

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
