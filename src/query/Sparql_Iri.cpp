/*
 * Resolves a relative reference against a base IRI along the lines of RFC 3986, section 5.2. split
 * cuts either string into scheme, authority, path, query and fragment, and records which
 * delimiters were present. resolve_iri picks parts from base and reference, merges paths, removes
 * dot segments and joins the result.
 */
#include "query/Sparql_Iri.hpp"

#include <cctype>

namespace varnelo::sparql {

namespace {

struct Parts {
    std::string scheme, authority, path, query, fragment;
    bool has_authority = false, has_query = false, has_fragment = false;
};

// Needs a leading letter, then only letters, digits, +, - or . up to the first colon. "a:b" has a
// scheme; "./a:b" and a string without a colon do not.
bool has_scheme(const std::string& s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) {
        return false;
    }
    for (char c : s) {
        if (c == ':') {
            return true;
        }
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return false;
}

// The fragment is cut before the query, so a ? inside the fragment stays there. The authority is
// recognised only after both are removed and runs to the next slash.
Parts split(const std::string& s) {
    Parts p;
    std::string rest = s;
    if (has_scheme(rest)) {
        auto colon = rest.find(':');
        p.scheme = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
    }
    if (auto hash = rest.find('#'); hash != std::string::npos) {
        p.has_fragment = true;
        p.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (auto q = rest.find('?'); q != std::string::npos) {
        p.has_query = true;
        p.query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    if (rest.rfind("//", 0) == 0) {
        p.has_authority = true;
        auto slash = rest.find('/', 2);
        p.authority = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        rest = slash == std::string::npos ? "" : rest.substr(slash);
    }
    p.path = rest;
    return p;
}

// Consumes the input from the front: "/a/b/../c" becomes "/a/c", and a leading "../" is dropped,
// so "../x" gives "x".
std::string remove_dot_segments(std::string in) {
    std::string out;
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) {
            in.erase(0, 3);
        } else if (in.rfind("./", 0) == 0) {
            in.erase(0, 2);
        } else if (in.rfind("/./", 0) == 0) {
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            // Pops the last output segment with its slash; with no slash the output is emptied.
            auto last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // Moves one segment, with its leading slash, to the output.
            auto next = in.find('/', in[0] == '/' ? 1 : 0);
            out += in.substr(0, next);
            in = next == std::string::npos ? "" : in.substr(next);
        }
    }
    return out;
}

} // namespace

std::string resolve_iri(const std::string& base, const std::string& reference) {
    // A reference with its own scheme is returned unchanged, dot segments included; so is every
    // reference when there is no base.
    if (base.empty() || has_scheme(reference)) {
        return reference;
    }
    Parts b = split(base);
    Parts r = split(reference);
    Parts t;
    t.scheme = b.scheme;
    if (r.has_authority) {
        t.has_authority = true;
        t.authority = r.authority;
        t.path = remove_dot_segments(r.path);
        t.has_query = r.has_query;
        t.query = r.query;
    } else {
        t.has_authority = b.has_authority;
        t.authority = b.authority;
        // An empty reference path keeps the base path, and the base query unless the reference
        // gives one.
        if (r.path.empty()) {
            t.path = b.path;
            t.has_query = r.has_query || b.has_query;
            t.query = r.has_query ? r.query : b.query;
        } else {
            if (r.path[0] == '/') {
                t.path = remove_dot_segments(r.path);
            } else {
                std::string merged;
                // A base with an authority and an empty path merges as a root, so "a" gives "/a".
                // Otherwise the reference replaces what follows the base path's last slash: "/x/y"
                // with "z" gives "/x/z".
                if (b.has_authority && b.path.empty()) {
                    merged = "/" + r.path;
                } else {
                    auto slash = b.path.rfind('/');
                    merged =
                        (slash == std::string::npos ? "" : b.path.substr(0, slash + 1)) + r.path;
                }
                t.path = remove_dot_segments(merged);
            }
            t.has_query = r.has_query;
            t.query = r.query;
        }
    }
    std::string out = t.scheme + ":";
    if (t.has_authority) {
        out += "//" + t.authority;
    }
    out += t.path;
    if (t.has_query) {
        out += "?" + t.query;
    }
    // The fragment comes only from the reference; the base's fragment is never kept.
    if (r.has_fragment) {
        out += "#" + r.fragment;
    }
    return out;
}

} // namespace varnelo::sparql
