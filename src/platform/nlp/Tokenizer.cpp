#include "platform/Regex.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <cctype>

namespace varnelo::nlp {

namespace {

// Abbreviations after which a full stop never ends a sentence: titles and references are always
// followed by what they introduce.
constexpr std::string_view inner_abbreviations[] = {
    "mr",     "mrs", "ms",   "dr",  "prof", "st",   "sr",   "jr",     "gen",  "col",
    "capt",   "lt",  "sgt",  "cpl", "adm",  "rev",  "hon",  "sen",    "gov",  "pres",
    "messrs", "mme", "mlle", "cf",  "vs",   "viz",  "al",   "approx", "ca",   "jan",
    "feb",    "mar", "apr",  "jun", "jul",  "aug",  "sep",  "sept",   "oct",  "nov",
    "dec",    "mt",  "ft",   "ave", "blvd", "dept", "univ", "assn",   "natl", "intl",
    "ph.d",   "e.g", "i.e",  "cit", "ibid", "resp"};

// Abbreviations that are also words ("no", "art"): they go on only into a number (No. 5).
constexpr std::string_view numbered_abbreviations[] = {"no",   "nos", "vol", "vols", "pp",   "fig",
                                                       "figs", "eq",  "eqs", "ref",  "refs", "ch",
                                                       "sec",  "art", "op",  "ed",   "eds"};

// Abbreviations that often end a sentence: a following capital starts a new one.
constexpr std::string_view final_abbreviations[] = {"etc",  "inc", "ltd", "co", "corp",
                                                    "bros", "a.m", "p.m", "esq"};

bool contains(const auto& list, std::string_view word) {
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

// Closing marks that may follow a sentence's last full stop: quotes and brackets, also the
// typographic quotes (UTF-8 of ’ and ”, whose last byte is 0x99 or 0x9D after E2 80).
std::string_view strip_closers(std::string_view token) {
    while (!token.empty()) {
        if (std::string_view("\"')]}").find(token.back()) != std::string_view::npos) {
            token.remove_suffix(1);
        } else if (token.size() >= 3 && token.ends_with("\xE2\x80\x99")) {
            token.remove_suffix(3);
        } else if (token.size() >= 3 && token.ends_with("\xE2\x80\x9D")) {
            token.remove_suffix(3);
        } else {
            break;
        }
    }
    return token;
}

// U.S., e.g., a.m.: single letters each followed by a full stop.
bool is_initialism(std::string_view word) {
    if (word.size() < 2 || word.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); i += 2) {
        if (!std::isalpha((unsigned char)word[i]) || word[i + 1] != '.') {
            return false;
        }
    }
    return true;
}

// The first character of a token behind its opening quotes and brackets, which do not hide
// the case of the word they open.
char first_character(std::string_view token) {
    const auto first = token.find_first_not_of("\"'([{`");
    return first == std::string_view::npos ? '\0' : token[first];
}

bool starts_lower_case(std::string_view token) {
    return std::islower((unsigned char)first_character(token));
}

bool starts_upper_case(std::string_view token) {
    return std::isupper((unsigned char)first_character(token));
}

// Whether a sentence ends after `token`, given the token that follows it.
bool ends_sentence(std::string_view token, std::string_view next) {
    const auto core = strip_closers(token);
    if (core.empty()) {
        return false;
    }
    if (core.back() == '?' || core.back() == '!') {
        return !starts_lower_case(next);
    }
    if (core.back() != '.' || starts_lower_case(next)) {
        return false;
    }
    if (core.ends_with("..")) {
        return starts_upper_case(next);
    }
    auto word = core.substr(0, core.size() - 1);
    // Opening punctuation belongs to no abbreviation: "(e.g." is "e.g".
    word.remove_prefix(std::min(word.size(), word.find_first_not_of("\"'([{`")));
    const auto lower = lower_ascii(word);
    if (contains(inner_abbreviations, lower)) {
        return false;
    }
    if (contains(numbered_abbreviations, lower)) {
        return !std::isdigit((unsigned char)first_character(next));
    }
    if (contains(final_abbreviations, lower)) {
        return starts_upper_case(next);
    }
    // An initial (J. Smith) or an upper-case initialism (U.S. Army) usually goes on.
    if (word.size() == 1 && std::isalpha((unsigned char)word[0])) {
        return false;
    }
    if (is_initialism(core)) {
        return std::islower((unsigned char)core[0]) && starts_upper_case(next);
    }
    return true;
}

struct Piece {
    std::size_t begin;
    std::size_t end;
};

// Length in bytes of the white space character that starts at `i`, or 0. Besides ASCII white
// space, Unicode's: U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and
// U+3000. Only lead bytes start a match, so a scan byte by byte never matches inside a character.
std::size_t blank_length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) -> unsigned {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0U;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return is_blank(static_cast<char>(lead)) ? 1 : 0;
    }
    const unsigned second = byte(1);
    const unsigned third = byte(2);
    const bool blank =
        (lead == 0xC2 && (second == 0x85 || second == 0xA0)) ||
        (lead == 0xE1 && second == 0x9A && third == 0x80) ||
        (lead == 0xE2 && second == 0x80 &&
         ((third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF)) ||
        (lead == 0xE2 && second == 0x81 && third == 0x9F) ||
        (lead == 0xE3 && second == 0x80 && third == 0x80);
    if (!blank) {
        return 0;
    }
    return lead == 0xC2 ? 2 : 3;
}

std::vector<Piece> blank_separated(std::string_view text) {
    std::vector<Piece> pieces;
    std::size_t i = 0;
    while (i < text.size()) {
        for (auto n = blank_length(text, i); n > 0; n = blank_length(text, i)) {
            i += n;
        }
        const auto begin = i;
        while (i < text.size() && blank_length(text, i) == 0) {
            ++i;
        }
        if (i > begin) {
            pieces.push_back({begin, i});
        }
    }
    return pieces;
}

bool blank_line_between(std::string_view text, std::size_t from, std::size_t to) {
    const auto gap = text.substr(from, to - from);
    const auto first = gap.find('\n');
    return first != std::string_view::npos && gap.find('\n', first + 1) != std::string_view::npos;
}

struct Rule {
    Regex pattern;
    std::string replacement;
};

// Penn Treebank word splitting as a sequence of rewrites that put blanks around the pieces.
// The sentence is padded with blanks, so clitic rules can ask for a blank after the clitic.
const std::vector<Rule>& treebank_rules() {
    static const auto rules = [] {
        std::vector<Rule> all;
        const auto add = [&](std::string_view pattern, std::string replacement,
                             bool caseless = false) {
            all.push_back({Regex(pattern, caseless), std::move(replacement)});
        };
        // Opening double quotes.
        add(R"re(^(\s*)")re", "$1 `` ");
        add(R"(``)", " `` ");
        add(R"(([ (\[{<])("|''))", "$1 `` ");
        add("\xE2\x80\x9C", " `` ");
        // Punctuation. A comma or colon inside a number (1,000; 10:30) stays.
        add(R"(([:,])([^\d]))", " $1 $2");
        add(R"(([:,])$)", " $1 ");
        add(R"(\.\.\.)", " ... ");
        add(R"([;@#$%&])", " $0 ");
        add(R"([?!])", " $0 ");
        add(R"(([^'])' )", "$1 ' ");
        // Brackets and dashes.
        add(R"([\]\[(){}<>])", " $0 ");
        add(R"(--)", " -- ");
        // Typographic dashes and ellipsis are marks of their own, like "--" and "...".
        add("[\u2014\u2013\u2026]", " $0 ");
        // Closing double quotes.
        add(R"(")", " '' ");
        add("\xE2\x80\x9D", " '' ");
        add(R"((\S)(''))", "$1 $2 ");
        // Clitics.
        // Clitics, also written with the typographic apostrophe (U+2019).
        add(R"(([^'\x{2019} ])(['\x{2019}][sSmMdD]|['\x{2019}]) )", "$1 $2 ");
        add(R"(([^'\x{2019} ])(['\x{2019}](?:ll|LL|re|RE|ve|VE)|[nN]['\x{2019}][tT]) )", "$1 $2 ");
        add(R"(\b(can)(not)\b)", " $1 $2 ", true);
        add(R"(\b(d)('ye)\b)", " $1 $2 ", true);
        add(R"(\b(gim)(me)\b)", " $1 $2 ", true);
        add(R"(\b(gon)(na)\b)", " $1 $2 ", true);
        add(R"(\b(got)(ta)\b)", " $1 $2 ", true);
        add(R"(\b(lem)(me)\b)", " $1 $2 ", true);
        add(R"(\b(wan)(na)(?=\s))", " $1 $2 ", true);
        add(R"( ('t)(is)\b)", " $1 $2 ", true);
        add(R"( ('t)(was)\b)", " $1 $2 ", true);
        return all;
    }();
    return rules;
}

// The last full stop of a sentence, behind any closing quotes or brackets, becomes a token,
// unless it belongs to an abbreviation that must stay whole (U.S., Dr., etc.).
std::string split_final_stop(std::string sentence) {
    // A scan from the end, not a pattern: a pattern's backtracking over a sentence of megabytes
    // without a full stop runs into the matcher's limit.
    std::size_t end = sentence.size();
    while (end > 0 && is_blank(sentence[end - 1])) {
        --end;
    }
    std::size_t stop = end;
    while (stop > 0 &&
           std::string_view("])}>\"'").find(sentence[stop - 1]) != std::string_view::npos) {
        --stop;
    }
    if (stop < 2 || sentence[stop - 1] != '.' || sentence[stop - 2] == '.') {
        return sentence;
    }
    const std::string before = sentence.substr(0, stop - 1);
    const std::string closers = sentence.substr(stop, end - stop);
    const auto last_blank = before.find_last_of(" \t\n\r\f");
    const auto last_word = before.substr(last_blank == std::string::npos ? 0 : last_blank + 1);
    const auto lower = lower_ascii(last_word);
    if (is_initialism(last_word + ".") || contains(inner_abbreviations, lower) ||
        contains(final_abbreviations, lower)) {
        return sentence;
    }
    return before + " ." + closers + " ";
}

// The rewrites know only the ASCII blank; every other white space becomes one.
std::string with_ascii_blanks(std::string_view sentence) {
    std::string out;
    out.reserve(sentence.size());
    for (std::size_t i = 0; i < sentence.size();) {
        if (const auto n = blank_length(sentence, i); n > 0) {
            out += ' ';
            i += n;
        } else {
            out += sentence[i++];
        }
    }
    return out;
}

std::vector<std::string> treebank_words(std::string_view sentence) {
    // literal + std::string&& makes GCC 12 report a bogus -Wrestrict at -O3 (GCC bug 105651),
    // so the right operand is a named string.
    const std::string plain = with_ascii_blanks(sentence);
    std::string text = split_final_stop(" " + plain + " ");
    for (const auto& rule : treebank_rules()) {
        text = rule.pattern.replace_all(text, rule.replacement);
    }
    std::vector<std::string> words;
    for (const auto& piece : blank_separated(text)) {
        words.emplace_back(text.substr(piece.begin, piece.end - piece.begin));
    }
    return words;
}

} // namespace

std::vector<std::string> sent_tokenize(std::string_view text) {
    const auto pieces = blank_separated(text);
    std::vector<std::string> sentences;
    std::size_t start = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        const auto token = text.substr(pieces[i].begin, pieces[i].end - pieces[i].begin);
        if (last || blank_line_between(text, pieces[i].end, pieces[i + 1].begin) ||
            ends_sentence(
                token, text.substr(pieces[i + 1].begin, pieces[i + 1].end - pieces[i + 1].begin))) {
            sentences.emplace_back(
                text.substr(pieces[start].begin, pieces[i].end - pieces[start].begin));
            start = i + 1;
        }
    }
    return sentences;
}

std::vector<std::string> word_tokenize(std::string_view text) {
    std::vector<std::string> words;
    for (const auto& sentence : sent_tokenize(text)) {
        auto more = treebank_words(sentence);
        words.insert(words.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    }
    return words;
}

} // namespace varnelo::nlp
