#include "platform/Files.hpp"
#include "query/Raptor_Handles.hpp"
#include "query/Rdf_IO.hpp"

#include <algorithm>
#include <libxml/parser.h>
#include <memory>
#include <raptor2.h>

namespace varnelo::rdf {

namespace {

struct ReadState {
    ParsedGraph graph;
    int errors = 0;
    std::string first_error;
    int first_error_line = -1;
};

std::string uri_text(raptor_uri* uri) {
    return uri ? reinterpret_cast<const char*>(raptor_uri_as_string(uri)) : std::string{};
}

Term to_term(const raptor_term* t) {
    switch (t->type) {
    case RAPTOR_TERM_TYPE_URI:
        return Term::iri(uri_text(t->value.uri));
    case RAPTOR_TERM_TYPE_BLANK:
        return Term::blank(reinterpret_cast<const char*>(t->value.blank.string));
    case RAPTOR_TERM_TYPE_LITERAL: {
        const auto& lit = t->value.literal;
        std::string datatype = uri_text(lit.datatype);
        if (datatype == "http://www.w3.org/2001/XMLSchema#string") {
            datatype.clear();
        }
        std::string language = lit.language ? reinterpret_cast<const char*>(lit.language) : "";
        return Term::literal(reinterpret_cast<const char*>(lit.string), std::move(datatype),
                             std::move(language));
    }
    case RAPTOR_TERM_TYPE_UNKNOWN:
        break;
    }
    throw ParseError("raptor produced a term of unknown type");
}

void on_statement(void* user, raptor_statement* s) {
    auto* state = static_cast<ReadState*>(user);
    state->graph.triples.push_back(
        {to_term(s->subject), to_term(s->predicate), to_term(s->object)});
}

void on_namespace(void* user, raptor_namespace* ns) {
    auto* state = static_cast<ReadState*>(user);
    const unsigned char* prefix = raptor_namespace_get_prefix(ns);
    state->graph.namespaces.push_back({prefix ? reinterpret_cast<const char*>(prefix) : "",
                                       uri_text(raptor_namespace_get_uri(ns))});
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

ParsedGraph parse(std::string_view text, Syntax syntax, const std::string& base_iri,
                  const std::string& source_name) {
    RaptorWorld world(raptor_new_world());
    if (!world || raptor_world_open(world.get()) != 0) {
        throw ParseError("cannot start the RDF reader for " + source_name);
    }
    ReadState state;
    raptor_world_set_log_handler(world.get(), &state, on_log);
    RaptorParser parser(
        raptor_new_parser(world.get(), syntax == Syntax::RdfXml ? "rdfxml" : "turtle"));
    if (!parser) {
        throw ParseError("cannot create the RDF reader for " + source_name);
    }
    raptor_parser_set_statement_handler(parser.get(), &state, on_statement);
    raptor_parser_set_namespace_handler(parser.get(), &state, on_namespace);
    RaptorUri base(
        raptor_new_uri(world.get(), reinterpret_cast<const unsigned char*>(
                                        base_iri.empty() ? "file:///unnamed" : base_iri.c_str())));
    // Fed in pieces: the XML parser under raptor refuses a single chunk past its size limit
    // ("Huge input lookup"), which real ontologies of a hundred megabytes exceed.
    constexpr std::size_t chunk_size = 1 << 16;
    bool failed = raptor_parser_parse_start(parser.get(), base.get()) != 0;
    for (std::size_t pos = 0; !failed && state.errors == 0;) {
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
    if (failed || state.errors > 0) {
        if (syntax == Syntax::RdfXml && state.first_error_line <= 0) {
            locate_xml_error(text, state);
        }
        std::string message =
            source_name + ": not valid " + (syntax == Syntax::RdfXml ? "RDF/XML" : "Turtle");
        if (state.first_error_line > 0) {
            message += " at line " + std::to_string(state.first_error_line);
        }
        message += ": " + (state.first_error.empty() ? "the reader stopped" : state.first_error);
        if (state.errors > 1) {
            message += " (" + std::to_string(state.errors) + " errors)";
        }
        throw ParseError(message);
    }
    return std::move(state.graph);
}

} // namespace

ParsedGraph parse_rdf_file(const std::filesystem::path& path, Syntax syntax,
                           const std::string& base_iri) {
    std::string text;
    try {
        text = read_file(path);
    } catch (const std::runtime_error& e) {
        throw ParseError(e.what());
    }
    return parse(text, syntax, base_iri.empty() ? file_iri(path) : base_iri, path.string());
}

ParsedGraph parse_rdf_text(std::string_view text, Syntax syntax, const std::string& base_iri) {
    return parse(text, syntax, base_iri, "RDF text");
}

} // namespace varnelo::rdf
