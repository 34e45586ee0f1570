/*
 * Fetches a term's page from one of seven definition services and extracts definitions from its
 * HTML. request_of gives each source a path prefix, word joiner, singular flag and suffix, and
 * request_url places them after the configured service address. fetch adds one header for a single
 * source, and http_get enforces the time limit and turns HTTP failures into
 * DefinitionRequestError. Each extractor parses the page through Page, walks it with an explicit
 * stack and picks its own elements. The public wrappers pair fetch with an extractor, and
 * offered_definitions tags results with their source in brackets.
 */
#include "definitions/Definition_Extraction.hpp"

#include "platform/Http.hpp"
#include "platform/Regex.hpp"
#include "platform/Text.hpp"
#include "platform/nlp/Nlp.hpp"

#include <algorithm>
#include <gumbo.h>

namespace varnelo {

// extract::wikipedia tries these in this order and takes the first that occurs anywhere in the
// paragraph. Plain "is" comes first and matches inside words too: "This cell ..." contains it. So
// the longer phrases are chosen only when no earlier entry occurs.
const std::array<std::string_view, 21> sfind{"is",
                                             "is a",
                                             "is an",
                                             "are a",
                                             "are the",
                                             "is the",
                                             "was a",
                                             "was the",
                                             "is any",
                                             "was any",
                                             "are",
                                             "is part of the",
                                             "are part of the",
                                             "is a part of the",
                                             "are a part of the",
                                             "are part of",
                                             "is a part of",
                                             "are a part of",
                                             "is part of",
                                             "is part of an",
                                             "is part of a"};

namespace {

// ---- text helpers -------------------------------------------------------------------------

std::string without(std::string_view s, std::string_view characters) {
    // Copies `s` minus every character listed in `characters`, keeping the order of the rest.
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (characters.find(c) == std::string_view::npos) {
            out.push_back(c);
        }
    }
    return out;
}

// A linear search keeps first-seen order and drops exact repeats.
void append_unique(std::vector<std::string>& list, std::string text) {
    if (std::find(list.begin(), list.end(), text) == list.end()) {
        list.push_back(std::move(text));
    }
}

// ---- the HTML tree ------------------------------------------------------------------------

class Page {
public:
    // Owns one parse result: the constructor parses the whole page and the destructor frees it.
    // Every node pointer from root() and the walks, and every attribute view, is valid only while
    // this Page lives. Copying is deleted so the output is freed once.
    explicit Page(std::string_view html)
        : output_(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size())) {}
    ~Page() { gumbo_destroy_output(&kGumboDefaultOptions, output_); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    const GumboNode* root() const { return output_->root; }

private:
    GumboOutput* output_;
};

bool is_element(const GumboNode* node) {
    // Template nodes keep their children in the element fields, so they are walked like elements.
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Pages nest deeply; an explicit stack keeps a hostile page from exhausting the call stack.
// `visit` returns false to stop the walk.
template <class Visit> void walk(const GumboNode* from, Visit visit) {
    std::vector<const GumboNode*> stack{from};
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (!visit(node)) {
            return;
        }
        // Only the document and elements have children; text, comment and whitespace nodes end the
        // branch.
        if (is_element(node) || node->type == GUMBO_NODE_DOCUMENT) {
            const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT
                                              ? node->v.document.children
                                              : node->v.element.children;
            // Children are pushed last to first so the first child is popped next, which gives
            // document order. For children A, B and C the stack top reads C, B, A, and A is
            // visited before anything under B.
            for (unsigned i = children.length; i > 0; --i) {
                stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
            }
        }
    }
}

// Every element with this tag, `from` included, in document order.
std::vector<const GumboNode*> elements(const GumboNode* from, GumboTag tag) {
    std::vector<const GumboNode*> found;
    walk(from, [&](const GumboNode* node) {
        if (is_element(node) && node->v.element.tag == tag) {
            found.push_back(node);
        }
        return true;
    });
    return found;
}

// Joins the text, whitespace and CDATA under the element in document order with no separator, so
// "<b>cell</b>wall" gives "cellwall"; comments are left out.
std::string text_of(const GumboNode* element) {
    std::string text;
    walk(element, [&](const GumboNode* node) {
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
            node->type == GUMBO_NODE_CDATA) {
            text += node->v.text.text;
        }
        return true;
    });
    return text;
}

std::optional<std::string_view> attribute(const GumboNode* element, const char* name) {
    // The returned view points into the parse tree's own string and lives only as long as the
    // Page.
    const GumboAttribute* found = gumbo_get_attribute(&element->v.element.attributes, name);
    if (found == nullptr) {
        return std::nullopt;
    }
    return std::string_view(found->value);
}

// Splits the class attribute on HTML whitespace and compares whole tokens, so "def ddef_d" has
// class "def" but not "de".
bool has_class(const GumboNode* element, std::string_view word) {
    const auto classes = attribute(element, "class");
    if (!classes) {
        return false;
    }
    std::size_t pos = 0;
    while (pos < classes->size()) {
        const auto begin = classes->find_first_not_of(" \t\n\f\r", pos);
        if (begin == std::string_view::npos) {
            break;
        }
        auto end = classes->find_first_of(" \t\n\f\r", begin);
        end = end == std::string_view::npos ? classes->size() : end;
        if (classes->substr(begin, end - begin) == word) {
            return true;
        }
        pos = end;
    }
    return false;
}

// The element itself is not "inside" itself.
std::vector<const GumboNode*> descendants_with_class(const GumboNode* from, GumboTag tag,
                                                     std::string_view word) {
    std::vector<const GumboNode*> found;
    for (const GumboNode* node : elements(from, tag)) {
        if (node != from && has_class(node, word)) {
            found.push_back(node);
        }
    }
    return found;
}

// ---- requests -----------------------------------------------------------------------------

struct Request {
    // `joiner` goes between the escaped words of a multi-word term. `singular` asks for the
    // singular noun of a one-word term. `before` and `after` wrap the term in the path, with
    // `after` appended verbatim.
    std::string_view joiner;
    bool singular;
    std::string_view before;
    std::string_view after;
};

Request request_of(DefinitionSource source) {
    switch (source) {
    case DefinitionSource::wikipedia:
        return {"_", false, "/wiki/", ""};
    case DefinitionSource::merriam_webster:
        return {"%20", true, "/dictionary/", ""};
    case DefinitionSource::mesh:
        return {"+", true, "/mesh/?term=", "%5BMeSH+Terms%5D"};
    case DefinitionSource::free_dictionary:
        return {"+", false, "/", ""};
    case DefinitionSource::cambridge:
        return {"-", true, "/us/dictionary/english/", ""};
    case DefinitionSource::wiktionary:
        return {"_", true, "/wiki/", ""};
    case DefinitionSource::wordnet:
        return {"+", true, "/perl/webwn?s=",
                "&sub=Search+WordNet&o2=&o0=1&o8=1&o1=1&o7=&o5=&o9=&o6=&o3=&o4=&h=0"};
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    throw std::logic_error("unknown definition source");
}

std::string fetch(DefinitionSource source, std::string_view term, const Settings& settings) {
    std::vector<std::string> headers;
    // Only this source gets an extra header; every request uses the configured address and time
    // limit.
    if (source == DefinitionSource::cambridge) {
        // The one service that turns away clients that do not look like a browser.
        headers.emplace_back("User-Agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 "
                             "(KHTML, like Gecko) Chrome/51.0.2704.103 Safari/537.36");
    }
    return http_get(request_url(source, term, settings.services), headers,
                    settings.definition_timeout_seconds);
}

} // namespace

// source_of_key compares keys against these strings over definition_sources_in_query_order, so
// each key here must stay distinct for the lookup to be one-to-one.
std::string_view source_key(DefinitionSource source) {
    switch (source) {
    case DefinitionSource::wikipedia:
        return "wikipedia";
    case DefinitionSource::merriam_webster:
        return "merriam_webster";
    case DefinitionSource::mesh:
        return "mesh";
    case DefinitionSource::free_dictionary:
        return "free_dictionary";
    case DefinitionSource::cambridge:
        return "cambridge";
    case DefinitionSource::wiktionary:
        return "wiktionary";
    case DefinitionSource::wordnet:
        return "wordnet";
    }
    throw std::logic_error("unknown definition source");
}

const std::string& service_address(const Settings::Services& services, DefinitionSource source) {
    switch (source) {
    case DefinitionSource::wikipedia:
        return services.wikipedia;
    case DefinitionSource::merriam_webster:
        return services.merriam_webster;
    case DefinitionSource::mesh:
        return services.mesh;
    case DefinitionSource::free_dictionary:
        return services.free_dictionary;
    case DefinitionSource::cambridge:
        return services.cambridge;
    case DefinitionSource::wiktionary:
        return services.wiktionary;
    case DefinitionSource::wordnet:
        return services.wordnet;
    }
    throw std::logic_error("unknown definition source");
}

std::string& service_address(Settings::Services& services, DefinitionSource source) {
    // The const_cast only restores the non-constness the caller's `services` already had.
    return const_cast<std::string&>(
        service_address(static_cast<const Settings::Services&>(services), source));
}

std::optional<DefinitionSource> source_of_key(std::string_view key) {
    for (const auto source : definition_sources_in_query_order) {
        if (source_key(source) == key) {
            return source;
        }
    }
    return std::nullopt;
}

// Counts runs of word characters: "cell wall" has two, and so does "cell-wall", because the hyphen
// splits the run.
bool is_multi_word(std::string_view term) {
    static const Regex word_run(R"(\w+)");
    return word_run.find_all(term).size() > 1;
}

// A multi-word term is split on whitespace, each piece escaped and joined with the source's
// joiner, so "cell wall" with "_" becomes "cell_wall". "cell-wall" counts as multi-word but is a
// single whitespace piece, so it is escaped whole and never singularised. A single word is
// singularised only when the source asks and nlp::singular_noun yields a form.
std::string request_form(std::string_view term, std::string_view joiner, bool singular) {
    if (is_multi_word(term)) {
        std::vector<std::string> pieces;
        for (const auto& piece : split_whitespace(term)) {
            pieces.push_back(url_escaped(piece));
        }
        return join(pieces, joiner);
    }
    if (singular) {
        if (const auto one = nlp::singular_noun(term)) {
            return url_escaped(*one);
        }
    }
    return url_escaped(term);
}

std::string request_url(DefinitionSource source, std::string_view term,
                        const Settings::Services& services) {
    const Request request = request_of(source);
    std::string base = service_address(services, source);
    // Trailing slashes are trimmed because every prefix starts with '/'. An address ending in "/"
    // plus "/wiki/" and "cell_wall" then gives one slash before "wiki".
    while (base.ends_with('/')) {
        base.pop_back();
    }
    return base + std::string(request.before) +
           request_form(term, request.joiner, request.singular) + std::string(request.after);
}

std::string http_get(const std::string& url, const std::vector<std::string>& headers,
                     int timeout_seconds) {
    // A limit of zero or below is refused before any request is made.
    if (timeout_seconds <= 0) {
        throw DefinitionRequestError("the time limit of a definition request must be at least "
                                     "one second, not " +
                                     std::to_string(timeout_seconds));
    }
    try {
        return http_request({.url = url,
                             .headers = headers,
                             .timeout_seconds = timeout_seconds,
                             .accept_compressed = true})
            .body;
    } catch (const HttpError& e) {
        // A timeout gets its own message naming the limit; every other HTTP failure reports the
        // URL with the library's message.
        if (e.kind() == HttpError::Kind::timed_out) {
            throw DefinitionRequestError(url + " did not answer within the time limit of " +
                                         std::to_string(timeout_seconds) + " s");
        }
        throw DefinitionRequestError("cannot reach " + url + ": " + e.what());
    }
}

namespace extract {

// All paragraph texts are joined with spaces and cut at the first newline, so only text before the
// first line break counts. The first copula found (case-sensitive, in the original text) is then
// sought in each full-stop piece of the lower-cased paragraph. The first piece holding it is
// returned with a full stop, NFKD-normalised. Example: "A cell is small. It lives." with "is"
// gives "a cell is small.".
std::string wikipedia(std::string_view html) {
    const Page page(html);
    std::vector<std::string> texts;
    for (const GumboNode* p : elements(page.root(), GUMBO_TAG_P)) {
        texts.push_back(text_of(p));
    }
    std::string paragraph = join(texts, " ");
    paragraph = paragraph.substr(0, paragraph.find('\n'));
    const auto copula = std::find_if(sfind.begin(), sfind.end(), [&](std::string_view c) {
        return paragraph.find(c) != std::string::npos;
    });
    if (copula == sfind.end()) {
        return "";
    }
    for (const auto& piece : split_at(to_lower(paragraph), '.')) {
        if (piece.find(*copula) != std::string::npos) {
            return nfkd(piece + ".");
        }
    }
    return "";
}

// For each div, the first dtText span among its descendants is taken, so a span nested in several
// divs is found from each of them and append_unique keeps one copy. Colons are removed, whitespace
// runs become one space after NFKD, and the tag is appended without a space.
std::vector<std::string> merriam_webster(std::string_view html) {
    const Page page(html);
    std::vector<std::string> texts;
    for (const GumboNode* div : elements(page.root(), GUMBO_TAG_DIV)) {
        const auto spans = descendants_with_class(div, GUMBO_TAG_SPAN, "dtText");
        if (!spans.empty()) {
            append_unique(texts, without(text_of(spans.front()), ":"));
        }
    }
    static const Regex blanks(R"(\s+)");
    for (auto& text : texts) {
        text = trim(blanks.replace_all(nfkd(text), " ")) + "(Merriam-Webster)";
    }
    return texts;
}

// Returns the raw, untrimmed text of the first paragraph with the scope-note class, or nothing
// when there is none.
std::optional<std::string> mesh(std::string_view html) {
    const Page page(html);
    for (const GumboNode* p : elements(page.root(), GUMBO_TAG_P)) {
        if (has_class(p, "mesh_ds_scope_note")) {
            return text_of(p);
        }
    }
    return std::nullopt;
}

// Only the first div whose id is exactly "Definition" is searched. Multi-word terms take every
// ds-single div below it. Single words take ds-list divs whose text holds a numbered sense.
std::vector<std::string> free_dictionary(std::string_view html, bool multi_word) {
    const Page page(html);
    const GumboNode* definition = nullptr;
    for (const GumboNode* div : elements(page.root(), GUMBO_TAG_DIV)) {
        if (attribute(div, "id") == "Definition") {
            definition = div;
            break;
        }
    }
    std::vector<std::string> texts;
    if (definition == nullptr) {
        return texts;
    }
    if (multi_word) {
        for (const GumboNode* div :
             descendants_with_class(definition, GUMBO_TAG_DIV, "ds-single")) {
            texts.push_back(trim(text_of(div)));
        }
    } else {
        // The lookbehind requires the digit run to start the text or follow whitespace or '>', so
        // "1. a wall" matches and "x1." does not.
        static const Regex sense_number(R"((?<![^\s>])([0-9]+)\.)");
        for (const GumboNode* div : descendants_with_class(definition, GUMBO_TAG_DIV, "ds-list")) {
            const std::string text = text_of(div);
            if (sense_number.contains(text)) {
                // Keeps what follows the text's first full stop, which is the sense number's own
                // only when no full stop comes earlier.
                texts.push_back(trim(std::string_view(text).substr(text.find('.') + 1)));
            }
        }
        // Long entries list every sense; the ones that explain themselves in brackets are kept.
        if (texts.size() > 10) {
            std::erase_if(texts, [](const std::string& t) { return t.find('(') == t.npos; });
        }
    }
    for (auto& text : texts) {
        text += "(Free Dictionary)";
    }
    return texts;
}

std::vector<std::string> cambridge(std::string_view html) {
    const Page page(html);
    std::vector<std::string> texts;
    for (const GumboNode* div : elements(page.root(), GUMBO_TAG_DIV)) {
        // The class attribute must equal this string exactly, so the same classes in another
        // order, or with extras, do not match. Colons and newlines are stripped before
        // de-duplication.
        if (attribute(div, "class") == "def ddef_d db") {
            append_unique(texts, without(text_of(div), ":\n"));
        }
    }
    for (auto& text : texts) {
        text += "(Cambridge Dictionary)";
    }
    return texts;
}

std::string wiktionary(std::string_view html) {
    const Page page(html);
    const auto lists = elements(page.root(), GUMBO_TAG_OL);
    if (lists.empty()) {
        return "";
    }
    // Only the first ordered list counts: its text, newlines removed, is cut after the first full
    // stop. With no full stop the result is the bare tag, which is not empty, so
    // offered_definitions offers it.
    const std::string text = without(text_of(lists.front()), "\n");
    const auto stop = text.find('.');
    return (stop == std::string::npos ? "" : text.substr(0, stop + 1)) + "(Wikitionary)";
}

// Each list item gives one entry: the trimmed text after its first ')', or the whole trimmed text
// when there is none. Empty items give empty strings.
std::vector<std::string> wordnet(std::string_view html) {
    const Page page(html);
    std::vector<std::string> texts;
    for (const GumboNode* li : elements(page.root(), GUMBO_TAG_LI)) {
        const std::string text = text_of(li);
        const auto bracket = text.find(')');
        texts.push_back(
            trim(bracket == std::string::npos ? text : std::string_view(text).substr(bracket + 1)));
    }
    return texts;
}

} // namespace extract

std::string Wikipedia(std::string_view term, const Settings& settings) {
    // Each wrapper fetches and extracts; request errors from fetch reach the caller unchanged.
    return extract::wikipedia(fetch(DefinitionSource::wikipedia, term, settings));
}

std::vector<std::string> MerriamWebster(std::string_view term, const Settings& settings) {
    return extract::merriam_webster(fetch(DefinitionSource::merriam_webster, term, settings));
}

std::optional<std::string> Mesh(std::string_view term, const Settings& settings) {
    return extract::mesh(fetch(DefinitionSource::mesh, term, settings));
}

std::vector<std::string> free_dictionary(std::string_view term, const Settings& settings) {
    return extract::free_dictionary(fetch(DefinitionSource::free_dictionary, term, settings),
                                    is_multi_word(term));
}

std::vector<std::string> cambridge(std::string_view term, const Settings& settings) {
    return extract::cambridge(fetch(DefinitionSource::cambridge, term, settings));
}

std::string wikitionary(std::string_view term, const Settings& settings) {
    return extract::wiktionary(fetch(DefinitionSource::wiktionary, term, settings));
}

std::vector<std::string> Wordnet(std::string_view term, const Settings& settings) {
    return extract::wordnet(fetch(DefinitionSource::wordnet, term, settings));
}

// Adds the bracketed tag for the extractors that return bare text. The list-returning dictionaries
// and wiktionary already carry theirs. An empty Wikipedia or wiktionary text, or a missing MeSH
// note, adds nothing.
std::vector<std::string> offered_definitions(DefinitionSource source, std::string_view term,
                                             const Settings& settings) {
    std::vector<std::string> offered;
    switch (source) {
    case DefinitionSource::wikipedia:
        if (auto text = Wikipedia(term, settings); !text.empty()) {
            offered.push_back(std::move(text) + "(Wikipedia)");
        }
        break;
    case DefinitionSource::mesh:
        if (auto text = Mesh(term, settings)) {
            offered.push_back(std::move(*text) + "(MeSH)");
        }
        break;
    case DefinitionSource::wordnet:
        for (auto& text : Wordnet(term, settings)) {
            offered.push_back(std::move(text) + "(Wordnet)");
        }
        break;
    case DefinitionSource::merriam_webster:
        offered = MerriamWebster(term, settings);
        break;
    case DefinitionSource::cambridge:
        offered = cambridge(term, settings);
        break;
    case DefinitionSource::free_dictionary:
        offered = free_dictionary(term, settings);
        break;
    case DefinitionSource::wiktionary:
        if (auto text = wikitionary(term, settings); !text.empty()) {
            offered.push_back(std::move(text));
        }
        break;
    }
    return offered;
}

std::vector<std::string> get_synonyms(std::string_view term) {
    // Words of a multi-word term are joined with underscores. The lemma names of every synset are
    // appended in synset order, repeats included.
    const std::string word =
        is_multi_word(term) ? join(split_whitespace(term), "_") : std::string(term);
    std::vector<std::string> names;
    for (const auto& synset : nlp::synsets(word)) {
        names.insert(names.end(), synset.lemma_names.begin(), synset.lemma_names.end());
    }
    return names;
}

} // namespace varnelo
