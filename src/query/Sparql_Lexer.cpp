#include "query/Sparql_Lexer.hpp"

#include "query/Sparql_Engine.hpp"

#include <cctype>

namespace varnelo::sparql::lex {

// Picks the shortest encoding by size: below 0x80 one byte, below 0x800 two, below 0x10000 three,
// otherwise four. For example, U+00E9 gives 0xC3 0xA9, because 0xE9 >> 6 is 3 and 0xE9 & 0x3F is
// 0x29. The code point itself is not checked here; hex rejects surrogates and values above
// 0x10FFFF before its result reaches this function.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// Every byte from 0x80 up counts as a name character, so UTF-8 sequences pass through names whole
// without being decoded.
bool is_name_start(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool is_name_char(unsigned char c) {
    return is_name_start(c) || std::isdigit(c) || c == '-';
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : s_(text) {}

    // The position is taken after skipping space but before reading, so it marks the token's first
    // character. The End token appended at the end is the sentinel that the parser's peek clamps
    // to.
    std::vector<Token> run() {
        std::vector<Token> out;
        for (;;) {
            skip_space();
            Token t;
            t.line = line_;
            // Columns are 1-based offsets from the first character of the current line.
            t.column = static_cast<int>(i_ - line_start_) + 1;
            if (i_ >= s_.size()) {
                t.kind = Tok::End;
                out.push_back(t);
                return out;
            }
            read(t);
            out.push_back(std::move(t));
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        throw SyntaxError(what, line_, static_cast<int>(i_ - line_start_) + 1);
    }

    // Returns '\0' past the end, so lookahead tests at any offset simply fail instead of reading
    // outside the view.
    char peek(std::size_t ahead = 0) const {
        return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0';
    }

    // A # comment is skipped up to, but not including, its newline, so the next pass of the loop
    // still counts that line.
    void skip_space() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == '\n') {
                ++line_;
                line_start_ = ++i_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++i_;
            } else if (c == '#') {
                while (i_ < s_.size() && s_[i_] != '\n') {
                    ++i_;
                }
            } else {
                return;
            }
        }
    }

    // Consumes exactly `digits` hex digits at i_; for example, "00E9" yields 0xE9. A non-hex
    // character fails, and so does the end of input, since peek then returns '\0'.
    char32_t hex(std::size_t digits) {
        char32_t cp = 0;
        for (std::size_t k = 0; k < digits; ++k) {
            char c = peek();
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                fail("bad \\u escape");
            }
            cp = cp * 16 + static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                     ? c - '0'
                                                     : std::tolower(c) - 'a' + 10);
            ++i_;
        }
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            fail("escape of an invalid code point");
        }
        return cp;
    }

    // The order of the tests matters: '<' is tried as an IRI first and becomes an operator only
    // when read_iri declines. '?' and '$' start a variable only when a name character follows;
    // otherwise they fall through to punctuation.
    void read(Token& t) {
        char c = peek();
        if (c == '<' && read_iri(t)) {
            return;
        }
        if (c == '"' || c == '\'') {
            read_string(t);
            return;
        }
        if ((c == '?' || c == '$') && is_name_char(static_cast<unsigned char>(peek(1)))) {
            ++i_;
            t.kind = Tok::Var;
            std::size_t start = i_;
            // Although '-' is a name character, it ends a variable name, so "?a-?b" lexes as ?a,
            // "-" and ?b.
            while (i_ < s_.size() && s_[i_] != '-' &&
                   is_name_char(static_cast<unsigned char>(s_[i_]))) {
                ++i_;
            }
            t.text = std::string(s_.substr(start, i_ - start));
            return;
        }
        // Blank-node labels use read_local(true), which refuses ':', '%' and backslash escapes.
        if (c == '_' && peek(1) == ':') {
            i_ += 2;
            t.kind = Tok::Blank;
            t.text = read_local(true);
            if (t.text.empty()) {
                fail("blank node label expected after \"_:\"");
            }
            return;
        }
        // Reads letters, digits and hyphens after '@'; for example, "@en-US" gives the text
        // "en-US".
        if (c == '@' && std::isalpha(static_cast<unsigned char>(peek(1)))) {
            ++i_;
            std::size_t start = i_;
            while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '-') {
                ++i_;
            }
            t.kind = Tok::LangTag;
            t.text = std::string(s_.substr(start, i_ - start));
            return;
        }
        // A sign is never part of a number token: '+' and '-' come out as punctuation, and the
        // parser combines them with the number.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))))) {
            read_number(t);
            return;
        }
        // Whitespace and newlines between the brackets still give a single Nil or Anon token, and
        // the line counters are advanced past them. If anything else comes before the closing
        // bracket, the bracket falls through to punctuation.
        if (c == '(' || c == '[') {
            std::size_t j = i_ + 1;
            int lines = 0;
            std::size_t last_nl = 0;
            while (j < s_.size() &&
                   (s_[j] == ' ' || s_[j] == '\t' || s_[j] == '\r' || s_[j] == '\n')) {
                if (s_[j] == '\n') {
                    ++lines;
                    last_nl = j;
                }
                ++j;
            }
            if (j < s_.size() && s_[j] == (c == '(' ? ')' : ']')) {
                t.kind = c == '(' ? Tok::Nil : Tok::Anon;
                t.text = c == '(' ? "()" : "[]";
                if (lines > 0) {
                    line_ += lines;
                    line_start_ = last_nl + 1;
                }
                i_ = j + 1;
                return;
            }
        }
        // A dot joins the name only when a name character follows it, so a trailing '.' stays a
        // separate token. A following ':' makes the token a prefixed name; a lone ':' gives an
        // empty prefix, so ":x" has prefix "" and text "x". Keywords come out as Word.
        if (is_name_start(static_cast<unsigned char>(c)) || c == ':') {
            std::size_t start = i_;
            while (i_ < s_.size() && (is_name_char(static_cast<unsigned char>(s_[i_])) ||
                                      (s_[i_] == '.' && i_ + 1 < s_.size() &&
                                       is_name_char(static_cast<unsigned char>(s_[i_ + 1]))))) {
                ++i_;
            }
            if (peek() == ':') {
                t.kind = Tok::PrefixedName;
                t.prefix = std::string(s_.substr(start, i_ - start));
                ++i_;
                t.text = read_local(false);
                return;
            }
            t.kind = Tok::Word;
            t.text = std::string(s_.substr(start, i_ - start));
            return;
        }
        // Two-character operators are tried before single characters so that "<=" is not split
        // into '<' and '='.
        static const char* const two[] = {"^^", "<=", ">=", "!=", "&&", "||"};
        for (const char* op : two) {
            if (c == op[0] && peek(1) == op[1]) {
                t.kind = Tok::Punct;
                t.text = op;
                i_ += 2;
                return;
            }
        }
        if (std::string_view("{}()[],;.=<>!+-*/^|?").find(c) != std::string_view::npos) {
            t.kind = Tok::Punct;
            t.text = std::string(1, c);
            ++i_;
            return;
        }
        fail(std::string("unexpected character '") + c + "'");
    }

    bool read_iri(Token& t) {
        std::size_t j = i_ + 1;
        std::string value;
        while (j < s_.size() && s_[j] != '>') {
            unsigned char c = static_cast<unsigned char>(s_[j]);
            if (c <= 0x20 || c == '<' || c == '"' || c == '{' || c == '}' || c == '|' || c == '^' ||
                c == '`') {
                return false;
            }
            if (c == '\\') {
                if (j + 1 < s_.size() && (s_[j + 1] == 'u' || s_[j + 1] == 'U')) {
                    // hex reads at i_, so the cursor is moved to the digits and then restored,
                    // while j continues past them. A bad escape throws from there.
                    std::size_t save = i_;
                    i_ = j + 2;
                    append_utf8(value, hex(s_[j + 1] == 'u' ? 4 : 8));
                    j = i_;
                    i_ = save;
                    continue;
                }
                return false;
            }
            value += static_cast<char>(c);
            ++j;
        }
        if (j >= s_.size()) {
            return false;
        }
        t.kind = Tok::Iri;
        t.text = std::move(value);
        i_ = j + 1;
        return true;
    }

    // An empty result means the first character cannot start a local part. Prefixed names accept
    // that (as in "ex:"), but the blank-node caller rejects it.
    std::string read_local(bool blank) {
        std::string out;
        auto ok_char = [&](unsigned char c) {
            return is_name_char(c) || (!blank && (c == ':' || c == '%' || c == '\\'));
        };
        if (i_ < s_.size()) {
            unsigned char first = static_cast<unsigned char>(s_[i_]);
            if (!(ok_char(first) || std::isdigit(first))) {
                return out;
            }
        }
        while (i_ < s_.size()) {
            unsigned char c = static_cast<unsigned char>(s_[i_]);
            // A run of dots is kept only when a local-name character follows it. So "ex:a..b"
            // keeps "a..b", while in "ex:a." the dot is left to end the triple.
            if (c == '.') {
                if (i_ + 1 < s_.size() &&
                    (ok_char(static_cast<unsigned char>(s_[i_ + 1])) || s_[i_ + 1] == '.')) {
                    std::size_t k = i_;
                    while (k < s_.size() && s_[k] == '.') {
                        ++k;
                    }
                    if (k < s_.size() && ok_char(static_cast<unsigned char>(s_[k]))) {
                        out.append(k - i_, '.');
                        i_ = k;
                        continue;
                    }
                }
                break;
            }
            if (!ok_char(c)) {
                break;
            }
            // The escaped character is kept without its backslash; for example, "ex:a\~b" gives
            // the local part "a~b".
            if (c == '\\' && !blank) {
                char e = peek(1);
                if (std::string_view("_~.-!$&'()*+,;=/?#@%").find(e) == std::string_view::npos ||
                    e == '\0') {
                    fail("bad escape in a prefixed name");
                }
                out += e;
                i_ += 2;
                continue;
            }
            // Percent escapes are copied as three characters and not decoded, so "a%20b" stays
            // "a%20b".
            if (c == '%') {
                if (!std::isxdigit(static_cast<unsigned char>(peek(1))) ||
                    !std::isxdigit(static_cast<unsigned char>(peek(2)))) {
                    fail("bad % escape in a prefixed name");
                }
                out.append(s_.substr(i_, 3));
                i_ += 3;
                continue;
            }
            out += static_cast<char>(c);
            ++i_;
        }
        return out;
    }

    // Digits alone give Integer, a fraction gives Decimal, and an exponent gives Double, so "1.5"
    // is Decimal and "1.e3" is Double. An 'e' without digits after it is left unread, so "2e" is
    // Integer "2" followed by the word "e".
    void read_number(Token& t) {
        std::size_t start = i_;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            ++i_;
        }
        t.kind = Tok::Integer;
        if (peek() == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
            ++i_;
            while (std::isdigit(static_cast<unsigned char>(peek()))) {
                ++i_;
            }
            t.kind = Tok::Decimal;
        } else if (peek() == '.' && (peek(1) == 'e' || peek(1) == 'E')) {
            ++i_;
            t.kind = Tok::Decimal;
        }
        if (peek() == 'e' || peek() == 'E') {
            std::size_t save = i_;
            ++i_;
            if (peek() == '+' || peek() == '-') {
                ++i_;
            }
            if (std::isdigit(static_cast<unsigned char>(peek()))) {
                while (std::isdigit(static_cast<unsigned char>(peek()))) {
                    ++i_;
                }
                t.kind = Tok::Double;
            } else {
                i_ = save;
            }
        }
        t.text = std::string(s_.substr(start, i_ - start));
    }

    // Three quotes of the same kind open the long form, in which line breaks are allowed. "" (two
    // quotes) is an empty short string.
    void read_string(Token& t) {
        char q = peek();
        bool long_form = peek(1) == q && peek(2) == q;
        i_ += long_form ? 3 : 1;
        t.kind = Tok::String;
        for (;;) {
            if (i_ >= s_.size()) {
                fail("unterminated string");
            }
            char c = s_[i_];
            if (long_form) {
                if (c == q && peek(1) == q && peek(2) == q) {
                    // A long string may end with up to two quotes of its own kind.
                    while (peek(3) == q) {
                        t.text += q;
                        ++i_;
                    }
                    i_ += 3;
                    return;
                }
            } else if (c == q) {
                ++i_;
                return;
            } else if (c == '\n' || c == '\r') {
                fail("line break in a short string");
            }
            // Escapes are stored decoded. An unknown escape moves i_ back to the backslash, so the
            // error points at it.
            if (c == '\\') {
                char e = peek(1);
                i_ += 2;
                switch (e) {
                case 't':
                    t.text += '\t';
                    break;
                case 'b':
                    t.text += '\b';
                    break;
                case 'n':
                    t.text += '\n';
                    break;
                case 'r':
                    t.text += '\r';
                    break;
                case 'f':
                    t.text += '\f';
                    break;
                case '"':
                    t.text += '"';
                    break;
                case '\'':
                    t.text += '\'';
                    break;
                case '\\':
                    t.text += '\\';
                    break;
                case 'u':
                    append_utf8(t.text, hex(4));
                    break;
                case 'U':
                    append_utf8(t.text, hex(8));
                    break;
                default:
                    i_ -= 2;
                    fail("bad escape in a string");
                }
                continue;
            }
            // Newlines are only reachable in long strings; they are counted so the positions of
            // later tokens stay right.
            if (c == '\n') {
                ++line_;
                line_start_ = i_ + 1;
            }
            t.text += c;
            ++i_;
        }
    }

    // A view into the caller's text, so the Lexer must not outlive it. Tokens copy their text into
    // their own strings.
    std::string_view s_;
    std::size_t i_ = 0;
    int line_ = 1;
    std::size_t line_start_ = 0;
};

} // namespace

// Either returns the whole token list or throws SyntaxError at the first character that starts no
// token.
std::vector<Token> tokenize(std::string_view text) {
    return Lexer(text).run();
}

} // namespace varnelo::sparql::lex
