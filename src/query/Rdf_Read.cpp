#include "platform/Files.hpp"
#include "platform/Xml_Markup.hpp"
#include "query/Raptor_Handles.hpp"
#include "query/Rdf_IO.hpp"

#include <algorithm>
#include <exception>
#include <libxml/parser.h>
#include <memory>
#include <raptor2.h>
#include <unordered_map>

namespace varnelo::rdf {

namespace {

struct ReadState {
    const TripleSink* sink = nullptr;
    std::vector<Namespace> namespaces;
    // An exception from the sink, kept until raptor has returned: it must not unwind through C.
    std::exception_ptr failure;
    raptor_parser* parser = nullptr;
    int errors = 0;
    std::string first_error;
    int first_error_line = -1;
};

std::string_view uri_view(raptor_uri* uri) {
    if (!uri) {
        return {};
    }
    std::size_t length = 0;
    const auto* text = raptor_uri_as_counted_string(uri, &length);
    return {reinterpret_cast<const char*>(text), length};
}

std::string_view text_view(const unsigned char* text, std::size_t length) {
    return text ? std::string_view(reinterpret_cast<const char*>(text), length)
                : std::string_view();
}

TermView to_view(const raptor_term* t) {
    switch (t->type) {
    case RAPTOR_TERM_TYPE_URI:
        return {TermKind::Iri, uri_view(t->value.uri)};
    case RAPTOR_TERM_TYPE_BLANK:
        return {TermKind::Blank, text_view(t->value.blank.string, t->value.blank.string_len)};
    case RAPTOR_TERM_TYPE_LITERAL: {
        const auto& lit = t->value.literal;
        auto datatype = uri_view(lit.datatype);
        if (datatype == "http://www.w3.org/2001/XMLSchema#string") {
            datatype = {};
        }
        return {TermKind::Literal, text_view(lit.string, lit.string_len), datatype,
                text_view(lit.language, lit.language_len)};
    }
    case RAPTOR_TERM_TYPE_UNKNOWN:
        break;
    }
    throw ParseError("raptor produced a term of unknown type");
}

void on_statement(void* user, raptor_statement* s) {
    auto* state = static_cast<ReadState*>(user);
    if (state->failure) {
        return;
    }
    try {
        (*state->sink)(to_view(s->subject), to_view(s->predicate), to_view(s->object));
    } catch (...) {
        state->failure = std::current_exception();
        raptor_parser_parse_abort(state->parser);
    }
}

void on_namespace(void* user, raptor_namespace* ns) {
    auto* state = static_cast<ReadState*>(user);
    const unsigned char* prefix = raptor_namespace_get_prefix(ns);
    state->namespaces.push_back({prefix ? reinterpret_cast<const char*>(prefix) : "",
                                 std::string(uri_view(raptor_namespace_get_uri(ns)))});
}

void on_log(void* user, raptor_log_message* message) {
    if (message->level < RAPTOR_LOG_LEVEL_ERROR) {
        return;
    }
    auto* state = static_cast<ReadState*>(user);
    if (state->errors++ == 0) {
        state->first_error = message->text ? message->text : "unknown error";
        state->first_error_line = message->locator ? message->locator->line : -1;
    }
}

std::string file_iri(const std::filesystem::path& path) {
    auto* iri = raptor_uri_filename_to_uri_string(std::filesystem::absolute(path).string().c_str());
    std::string result = iri ? reinterpret_cast<const char*>(iri) : "file://" + path.string();
    raptor_free_memory(iri);
    return result;
}

// raptor hands XML errors on without their line; the XML parser itself knows it.
void locate_xml_error(std::string_view text, ReadState& state) {
    struct First {
        int line = 0;
        std::string message;
    } first;
    xmlSetStructuredErrorFunc(&first, [](void* user, xmlError* e) {
        auto* f = static_cast<First*>(user);
        if (f->line == 0 && e && e->line > 0) {
            f->line = e->line;
            f->message = e->message ? e->message : "";
        }
    });
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOWARNING);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (doc) {
        xmlFreeDoc(doc);
    }
    if (first.line > 0) {
        while (!first.message.empty() && first.message.back() == '\n') {
            first.message.pop_back();
        }
        state.first_error_line = first.line;
        state.first_error = "XML error: " + first.message;
    }
}

std::string syntax_name(Syntax syntax) {
    return syntax == Syntax::RdfXml ? "RDF/XML" : "Turtle";
}

[[noreturn]] void refuse_at(std::string_view text, std::size_t at, Syntax syntax,
                            const std::string& source_name, const std::string& what) {
    const auto line = std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1;
    throw ParseError(source_name + ": not valid " + syntax_name(syntax) + " at line " +
                     std::to_string(line) + ": " + what);
}

// raptor keeps a language tag's length in one byte and overruns its buffers on a longer tag,
// so such a tag must not reach it. In RDF/XML the tag is the quoted value after "xml:lang" (an
// attribute or a DTD default); an entity reference there could expand to any length. In Turtle
// it follows the closing quote of a literal.
void refuse_long_language_tags(std::string_view text, Syntax syntax,
                               const std::string& source_name) {
    const auto refuse = [&](std::size_t at, const std::string& what) {
        refuse_at(text, at, syntax, source_name, what);
    };
    const auto too_long =
        "a language tag longer than " + std::to_string(max_language_tag) + " characters";
    if (syntax == Syntax::RdfXml) {
        for (auto at = text.find("xml:lang"); at != std::string_view::npos;
             at = text.find("xml:lang", at + 1)) {
            // xml:lang="…", or in the DTD xml:lang CDATA "…" (or #FIXED "…").
            const auto skip = [&](std::size_t from, std::string_view word) {
                from = std::min(text.find_first_not_of(" \t\r\n", from), text.size());
                return text.substr(from).starts_with(word) ? from + word.size()
                                                           : std::string_view::npos;
            };
            auto open = skip(at + 8, "=");
            if (open == std::string_view::npos) {
                open = skip(at + 8, "CDATA");
                if (open != std::string_view::npos &&
                    skip(open, "#FIXED") != std::string_view::npos) {
                    open = skip(open, "#FIXED");
                }
            }
            if (open == std::string_view::npos) {
                continue;
            }
            open = std::min(text.find_first_not_of(" \t\r\n", open), text.size());
            if (open == text.size() || (text[open] != '"' && text[open] != '\'')) {
                continue;
            }
            const auto close = text.find(text[open], open + 1);
            const auto value =
                text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                      : close - open - 1);
            if (value.size() > max_language_tag) {
                refuse(at, too_long);
            }
            if (value.find('&') != std::string_view::npos) {
                refuse(at, "a language tag written with an entity reference");
            }
        }
        return;
    }
    for (auto at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
        if (at == 0 || (text[at - 1] != '"' && text[at - 1] != '\'')) {
            continue;
        }
        const auto end = text.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-", at + 1);
        const auto length = (end == std::string_view::npos ? text.size() : end) - at - 1;
        if (length > max_language_tag) {
            refuse(at, too_long);
        }
    }
}

// raptor expands entities without the XML parser's guard against amplification, so a small
// file that uses a large entity many times would grow to gigabytes in memory. The expansion is
// reckoned from the internal entity declarations and the references to them before raptor
// reads anything; an ontology's namespace entities come nowhere near the bound.
void refuse_entity_amplification(std::string_view text, const std::string& source_name) {
    std::unordered_map<std::string_view, std::string_view> values;
    constexpr std::string_view space = " \t\r\n";
    for (auto at = text.find("<!ENTITY"); at != std::string_view::npos;
         at = text.find("<!ENTITY", at + 1)) {
        const auto name = text.find_first_not_of(space, at + 8);
        if (name == std::string_view::npos || text[name] == '%') {
            continue; // parameter entities live in the DTD only
        }
        const auto name_end = text.find_first_of(space, name);
        const auto open = text.find_first_not_of(space, name_end);
        if (open == std::string_view::npos || (text[open] != '"' && text[open] != '\'')) {
            continue; // an external entity, which raptor does not load
        }
        const auto close = text.find(text[open], open + 1);
        if (close != std::string_view::npos) {
            values[text.substr(name, name_end - name)] = text.substr(open + 1, close - open - 1);
        }
    }
    if (values.empty()) {
        return;
    }
    const std::size_t bound = 10 * text.size() + (std::size_t{10} << 20);
    // Calls f with the entity named by each reference "&name;" in `in`.
    const auto references = [&](std::string_view in, const auto& f) {
        for (auto amp = in.find('&'); amp != std::string_view::npos; amp = in.find('&', amp + 1)) {
            const auto semicolon = in.find(';', amp);
            if (semicolon != std::string_view::npos && semicolon - amp <= 256) {
                if (const auto found = values.find(in.substr(amp + 1, semicolon - amp - 1));
                    found != values.end()) {
                    f(found->first);
                }
            }
        }
    };
    std::unordered_map<std::string_view, std::size_t> expanded;
    const auto size_of = [&](std::string_view name, int depth, const auto& self) -> std::size_t {
        if (const auto known = expanded.find(name); known != expanded.end()) {
            return known->second;
        }
        std::size_t size = values[name].size();
        if (depth > 16) {
            size = bound; // nested deeper than any real file, or a loop
        } else {
            references(values[name], [&](std::string_view inner) {
                size = std::min(bound, size + self(inner, depth + 1, self));
            });
        }
        expanded[name] = size;
        return size;
    };
    std::size_t total = 0;
    references(text, [&](std::string_view name) {
        total = std::min(bound, total + size_of(name, 0, size_of));
    });
    if (total >= bound) {
        throw ParseError(source_name +
                         ": not valid RDF/XML: its entities expand to far more text than the "
                         "file holds (more than " +
                         std::to_string(bound >> 20) + " MB)");
    }
}

// raptor's work for an element grows with the number of elements around it, so a file of a
// megabyte holding twenty thousand nested elements took a minute; one element with a hundred
// thousand attributes is as slow. Real ontologies nest a few tens deep and give an element at
// most a few hundred attributes (the root's namespace declarations), so the bounds are far
// beyond them and are checked in one pass before raptor starts.
constexpr std::size_t max_xml_depth = 1000;
constexpr std::size_t max_xml_attributes = 10000;

void refuse_deep_xml(std::string_view text, const std::string& source_name) {
    constexpr auto npos = std::string_view::npos;
    const auto refuse = [&](std::size_t at, const std::string& what) {
        refuse_at(text, at, Syntax::RdfXml, source_name, what);
    };
    std::size_t depth = 0;
    for (auto at = text.find('<'); at < text.size(); at = text.find('<', at)) {
        if (const auto past = past_comment_cdata_or_pi(text, at)) {
            at = *past;
        } else if (text.substr(at).starts_with("</")) {
            depth -= depth > 0 ? 1 : 0;
            const auto end = text.find('>', at + 2);
            at = end == npos ? text.size() : end + 1;
        } else {
            // A start tag, or a DOCTYPE whose internal subset holds declarations of its own;
            // quoted values may hold any of these characters.
            std::size_t attributes = 0;
            int brackets = 0;
            auto i = at + 1;
            for (; (i = text.find_first_of("\"'=[]>", i)) != npos; ++i) {
                const char c = text[i];
                if (c == '"' || c == '\'') {
                    i = text.find(c, i + 1);
                    if (i == npos) {
                        break;
                    }
                } else if (c == '=') {
                    ++attributes;
                } else if (c == '[' || c == ']') {
                    brackets += c == '[' ? 1 : -1;
                } else if (brackets <= 0) {
                    break;
                }
            }
            if (attributes > max_xml_attributes) {
                refuse(at, "an element with more than " + std::to_string(max_xml_attributes) +
                               " attributes");
            }
            if (i == npos) {
                break;
            }
            if (text[at + 1] != '!' && text[i - 1] != '/' && ++depth > max_xml_depth) {
                refuse(at, "elements nested more than " + std::to_string(max_xml_depth) + " deep");
            }
            at = i + 1;
        }
    }
}

std::vector<Namespace> parse(std::string_view text, Syntax syntax, const std::string& base_iri,
                             const std::string& source_name, const TripleSink& sink) {
    refuse_long_language_tags(text, syntax, source_name);
    if (syntax == Syntax::RdfXml) {
        refuse_entity_amplification(text, source_name);
        refuse_deep_xml(text, source_name);
    }
    RaptorWorld world(raptor_new_world());
    if (!world || raptor_world_open(world.get()) != 0) {
        throw ParseError("cannot start the RDF reader for " + source_name);
    }
    ReadState state;
    state.sink = &sink;
    raptor_world_set_log_handler(world.get(), &state, on_log);
    RaptorParser parser(
        raptor_new_parser(world.get(), syntax == Syntax::RdfXml ? "rdfxml" : "turtle"));
    if (!parser) {
        throw ParseError("cannot create the RDF reader for " + source_name);
    }
    state.parser = parser.get();
    raptor_parser_set_statement_handler(parser.get(), &state, on_statement);
    raptor_parser_set_namespace_handler(parser.get(), &state, on_namespace);
    RaptorUri base(
        raptor_new_uri(world.get(), reinterpret_cast<const unsigned char*>(
                                        base_iri.empty() ? "file:///unnamed" : base_iri.c_str())));
    // Fed in pieces: the XML parser under raptor refuses a single chunk past its size limit
    // ("Huge input lookup"), which real ontologies of a hundred megabytes exceed.
    constexpr std::size_t chunk_size = 1 << 16;
    bool failed = raptor_parser_parse_start(parser.get(), base.get()) != 0;
    for (std::size_t pos = 0; !failed && state.errors == 0 && !state.failure;) {
        const auto size = std::min(chunk_size, text.size() - pos);
        const bool last = pos + size == text.size();
        failed = raptor_parser_parse_chunk(
                     parser.get(), reinterpret_cast<const unsigned char*>(text.data() + pos), size,
                     last ? 1 : 0) != 0;
        pos += size;
        if (last) {
            break;
        }
    }
    if (state.failure) {
        std::rethrow_exception(state.failure);
    }
    if (failed || state.errors > 0) {
        if (syntax == Syntax::RdfXml && state.first_error_line <= 0) {
            locate_xml_error(text, state);
        }
        std::string message = source_name + ": not valid " + syntax_name(syntax);
        if (state.first_error_line > 0) {
            message += " at line " + std::to_string(state.first_error_line);
        }
        message += ": " + (state.first_error.empty() ? "the reader stopped" : state.first_error);
        if (state.errors > 1) {
            message += " (" + std::to_string(state.errors) + " errors)";
        }
        throw ParseError(message);
    }
    return std::move(state.namespaces);
}

// A graph held as strings, built from what the reader hands on.
ParsedGraph parse_to_graph(std::string_view text, Syntax syntax, const std::string& base_iri,
                           const std::string& source_name) {
    ParsedGraph graph;
    graph.namespaces = parse(text, syntax, base_iri, source_name,
                             [&](const TermView& s, const TermView& p, const TermView& o) {
                                 graph.triples.push_back({s.to_term(), p.to_term(), o.to_term()});
                             });
    return graph;
}

std::string read_rdf_text(const std::filesystem::path& path) {
    try {
        return read_file(path);
    } catch (const std::runtime_error& e) {
        throw ParseError(e.what());
    }
}

} // namespace

ParsedGraph parse_rdf_file(const std::filesystem::path& path, Syntax syntax,
                           const std::string& base_iri) {
    return parse_to_graph(read_rdf_text(path), syntax, base_iri.empty() ? file_iri(path) : base_iri,
                          path.string());
}

ParsedGraph parse_rdf_text(std::string_view text, Syntax syntax, const std::string& base_iri) {
    return parse_to_graph(text, syntax, base_iri, "RDF text");
}

std::vector<Namespace> read_rdf_file(const std::filesystem::path& path, Syntax syntax,
                                     const TripleSink& sink, const std::string& base_iri) {
    return parse(read_rdf_text(path), syntax, base_iri.empty() ? file_iri(path) : base_iri,
                 path.string(), sink);
}

} // namespace varnelo::rdf
