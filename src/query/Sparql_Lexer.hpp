#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnelo::sparql::lex {

enum class Tok {
    Iri,
    PrefixedName,
    Blank,
    Var,
    LangTag,
    Integer,
    Decimal,
    Double,
    String,
    Nil,
    Anon,
    Punct,
    Word,
    End
};

struct Token {
    Tok kind = Tok::End;
    std::string text;   // IRI without brackets, unescaped string, variable name, word, punct
    std::string prefix; // PrefixedName: prefix, `text` is the local part
    int line = 1;
    int column = 1;
};

// Throws SyntaxError at the first character that starts no token.
std::vector<Token> tokenize(std::string_view text);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

} // namespace varnelo::sparql::lex
