#include "query/Raptor_Handles.hpp"
#include "query/Rdf_IO.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <raptor2/raptor2.h>
#include <set>
#include <unordered_map>
#include <utf8proc.h>

namespace varnelo::rdf {

namespace {

constexpr std::string_view rdf_ns = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view rdf_type = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
constexpr std::string_view owl_ns = "http://www.w3.org/2002/07/owl#";

bool is_name_start_char(utf8proc_int32_t c) {
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(utf8proc_int32_t c) {
    return is_name_start_char(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Nothing for text that is not UTF-8.
std::optional<std::vector<utf8proc_int32_t>> code_points(std::string_view text) {
    std::vector<utf8proc_int32_t> points;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t at = 0;
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    while (at < size) {
        utf8proc_int32_t c = -1;
        const auto n = utf8proc_iterate(bytes + at, size - at, &c);
        if (n <= 0) {
            return std::nullopt;
        }
        points.push_back(c);
        at += n;
    }
    return points;
}

bool is_ncname(std::string_view text) {
    const auto points = code_points(text).value_or(std::vector<utf8proc_int32_t>{});
    if (points.empty() || !is_name_start_char(points.front())) {
        return false;
    }
    for (const auto c : points) {
        if (!is_name_char(c)) {
            return false;
        }
    }
    return true;
}

// The namespace part of an IRI written as a prefixed name. raptor takes the longest tail that is
// an XML name (an NCName) as the local part, and drops whatever has none; the same rule here
// lets us refuse such a graph instead.
std::optional<std::string> qname_namespace(std::string_view iri) {
    const auto points = code_points(iri).value_or(std::vector<utf8proc_int32_t>{});
    std::size_t tail = points.size();
    while (tail > 0 && is_name_char(points[tail - 1])) {
        --tail;
    }
    std::size_t start = tail;
    while (start < points.size() && !is_name_start_char(points[start])) {
        ++start;
    }
    // A relative IRI that is all name has an empty namespace, which raptor cannot declare.
    if (start == points.size() || start == 0) {
        return std::nullopt;
    }
    std::size_t local_bytes = 0;
    for (std::size_t i = start; i < points.size(); ++i) {
        std::array<utf8proc_uint8_t, 4> buffer{};
        local_bytes += static_cast<std::size_t>(utf8proc_encode_char(points[i], buffer.data()));
    }
    return std::string(iri.substr(0, iri.size() - local_bytes));
}

const unsigned char* bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.c_str());
}

using Uri = RaptorUri;

struct ErrorLog {
    int errors = 0;
    std::string first;
};

void log_message(void* data, raptor_log_message* message) {
    auto& log = *static_cast<ErrorLog*>(data);
    if (message->level >= RAPTOR_LOG_LEVEL_ERROR) {
        if (log.errors++ == 0 && message->text != nullptr) {
            log.first = message->text;
        }
    }
}

std::runtime_error unwritable(const std::string& what) {
    return std::runtime_error("RDF/XML cannot hold " + what +
                              ": its IRI is relative or does not end in an XML name, so it has "
                              "no prefixed name; nothing was written");
}

// The typed node element of each subject is the first rdf:type raptor is given. Among the OWL
// kinds the one read last by the dictionary conversion comes first, so a saved or converted
// ontology reads back with the same category; a type with no prefixed name never comes first,
// since raptor would drop the whole subject.
int type_rank(const std::string& type) {
    static const std::array<std::string, 4> preferred = {
        std::string(owl_ns) + "NamedIndividual", std::string(owl_ns) + "Class",
        std::string(owl_ns) + "DatatypeProperty", std::string(owl_ns) + "ObjectProperty"};
    for (std::size_t i = 0; i < preferred.size(); ++i) {
        if (type == preferred[i]) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(preferred.size());
}

// Names RDF/XML gives a meaning of its own as an element: written as a property or as a node
// element they read back as syntax, or not at all. rdf:li reads back as rdf:_1, rdf:_2, ...
bool reserved_by_rdfxml(std::string_view iri) {
    static const std::set<std::string, std::less<>> reserved = [] {
        std::set<std::string, std::less<>> names;
        for (const char* local :
             {"about", "ID", "resource", "nodeID", "parseType", "datatype", "Description", "RDF",
              "bagID", "aboutEach", "aboutEachPrefix", "li"}) {
            names.insert(std::string(rdf_ns) + local);
        }
        return names;
    }();
    return reserved.contains(iri);
}

std::runtime_error reserved_name(const std::string& what) {
    return std::runtime_error("RDF/XML cannot hold " + what +
                              ": RDF/XML reserves that name for its own syntax; nothing was "
                              "written");
}

bool is_type_triple(const Triple& t) {
    return t.predicate.value == rdf_type && t.object.kind == TermKind::Iri;
}

// Index of the triple naming each subject's element; throws when a typed subject has no type
// raptor could write as an element name.
std::vector<bool> node_type_triples(const std::vector<Triple>& triples) {
    std::unordered_map<Term, std::size_t, TermHash> chosen;
    std::unordered_map<Term, std::string, TermHash> unwritable_type;
    for (std::size_t i = 0; i < triples.size(); ++i) {
        const Triple& t = triples[i];
        if (!is_type_triple(t)) {
            continue;
        }
        if (!qname_namespace(t.object.value) || reserved_by_rdfxml(t.object.value)) {
            unwritable_type.emplace(t.subject, t.object.value);
            continue;
        }
        const auto [at, inserted] = chosen.emplace(t.subject, i);
        if (!inserted && type_rank(t.object.value) < type_rank(triples[at->second].object.value)) {
            at->second = i;
        }
    }
    for (const auto& [subject, type] : unwritable_type) {
        if (!chosen.contains(subject)) {
            const std::string what = "the type <" + type + "> of <" + subject.value + ">";
            throw reserved_by_rdfxml(type) ? reserved_name(what) : unwritable(what);
        }
    }
    std::vector<bool> first(triples.size(), false);
    for (const auto& [subject, index] : chosen) {
        first[index] = true;
    }
    return first;
}

// The graph's own declarations, then a generated one for every other namespace an element name
// needs, so every declaration sits on the root rather than on each element. The rdf prefix is
// the writer's own and never rebound.
std::vector<Namespace> declarations(const ParsedGraph& graph) {
    std::vector<Namespace> declared{{"rdf", std::string(rdf_ns)}};
    std::set<std::string> prefixes{"rdf"};
    std::set<std::string> uris{std::string(rdf_ns)};
    for (const auto& ns : graph.namespaces) {
        const bool usable =
            ns.prefix.empty() || (is_ncname(ns.prefix) && !ns.prefix.starts_with("xml"));
        if (usable && !ns.uri.empty() && prefixes.insert(ns.prefix).second) {
            declared.push_back(ns);
            uris.insert(ns.uri);
        }
    }
    int generated = 0;
    const auto need = [&](const std::string& iri) {
        const auto ns = qname_namespace(iri);
        if (ns && uris.insert(*ns).second) {
            std::string prefix;
            do {
                prefix = "ns" + std::to_string(++generated);
            } while (!prefixes.insert(prefix).second);
            declared.push_back({prefix, *ns});
        }
    };
    for (const auto& t : graph.triples) {
        if (!qname_namespace(t.predicate.value)) {
            throw unwritable("the predicate <" + t.predicate.value + ">");
        }
        if (reserved_by_rdfxml(t.predicate.value)) {
            throw reserved_name("the predicate <" + t.predicate.value + ">");
        }
        need(t.predicate.value);
        if (is_type_triple(t)) {
            need(t.object.value);
        }
    }
    return declared;
}

// The first character XML 1.0 cannot write (control characters, U+FFFE, U+FFFF), or -1 for
// invalid UTF-8; nullopt when the text is fine. raptor would cut a literal at U+0000 silently.
std::optional<utf8proc_int32_t> unwritable_character(std::string_view text) {
    const auto points = code_points(text);
    if (!points) {
        return -1;
    }
    for (const auto c : *points) {
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
        if (!allowed) {
            return c;
        }
    }
    return std::nullopt;
}

void refuse_unwritable_characters(const std::vector<Triple>& triples) {
    for (const auto& t : triples) {
        if (t.object.language.size() > max_language_tag) {
            throw std::runtime_error("RDF/XML cannot hold the triple of <" + t.subject.value +
                                     "> and <" + t.predicate.value + ">: its language tag has " +
                                     std::to_string(t.object.language.size()) +
                                     " characters, more than " + std::to_string(max_language_tag) +
                                     "; nothing was written");
        }
        for (const Term* term : {&t.subject, &t.predicate, &t.object}) {
            const auto c = unwritable_character(term->value);
            if (!c) {
                continue;
            }
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
            throw std::runtime_error("RDF/XML cannot hold the triple of <" + t.subject.value +
                                     "> and <" + t.predicate.value + ">: it holds " +
                                     (*c < 0 ? std::string("text that is not UTF-8")
                                             : "the character " + std::string(code)) +
                                     "; nothing was written");
        }
    }
}

class Writer {
public:
    explicit Writer(const std::string& base_iri) : world_(raptor_new_world()) {
        if (!world_ || raptor_world_open(world_.get()) != 0) {
            throw std::runtime_error("cannot start the RDF library (raptor2)");
        }
        raptor_world_set_log_handler(world_.get(), &log_, &log_message);
        serializer_.reset(raptor_new_serializer(world_.get(), "rdfxml-abbrev"));
        if (!serializer_) {
            throw std::runtime_error("the RDF library (raptor2) has no RDF/XML writer");
        }
        // IRIs stay absolute so the file means the same wherever it is moved.
        raptor_serializer_set_option(serializer_.get(), RAPTOR_OPTION_RELATIVE_URIS, nullptr, 0);
        if (!base_iri.empty()) {
            base_.reset(raptor_new_uri(world_.get(), bytes(base_iri)));
            raptor_serializer_set_option(serializer_.get(), RAPTOR_OPTION_WRITE_BASE_URI, nullptr,
                                         1);
        }
    }

    ~Writer() {
        // Freeing the stream hands its bytes to output_, also when writing stopped half way.
        serializer_.reset();
        stream_.reset();
        free(output_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void declare(const Namespace& ns) {
        const Uri uri(raptor_new_uri(world_.get(), bytes(ns.uri)));
        raptor_serializer_set_namespace(serializer_.get(), uri.get(),
                                        ns.prefix.empty() ? nullptr : bytes(ns.prefix));
    }

    void start() {
        stream_.reset(raptor_new_iostream_to_string(world_.get(), &output_, &length_, malloc));
        if (!stream_ ||
            raptor_serializer_start_to_iostream(serializer_.get(), base_.get(), stream_.get())) {
            throw std::runtime_error("cannot start writing RDF/XML");
        }
    }

    void add(const Triple& t) {
        const RaptorStatement statement(raptor_new_statement_from_nodes(
            world_.get(), term(t.subject), term(t.predicate), term(t.object), nullptr));
        raptor_serializer_serialize_statement(serializer_.get(), statement.get());
    }

    std::string finish() {
        raptor_serializer_serialize_end(serializer_.get());
        serializer_.reset();
        stream_.reset();
        if (log_.errors > 0) {
            throw std::runtime_error("RDF/XML writing failed: " + log_.first);
        }
        return std::string(static_cast<const char*>(output_), length_);
    }

private:
    raptor_term* term(const Term& t) {
        switch (t.kind) {
        case TermKind::Iri:
            return raptor_new_term_from_uri_string(world_.get(), bytes(t.value));
        case TermKind::Blank:
            return raptor_new_term_from_blank(world_.get(), bytes(blank_label(t.value)));
        case TermKind::Literal:
            break;
        }
        const Uri datatype(t.language.empty() && !t.datatype.empty()
                               ? raptor_new_uri(world_.get(), bytes(t.datatype))
                               : nullptr);
        return raptor_new_term_from_counted_literal(
            world_.get(), bytes(t.value), t.value.size(), datatype.get(),
            t.language.empty() ? nullptr : bytes(t.language),
            static_cast<unsigned char>(t.language.size()));
    }

    // rdf:nodeID must be an XML name, and labels read from Turtle need not be one.
    const std::string& blank_label(const std::string& label) {
        const auto [at, inserted] = blank_labels_.emplace(label, std::string());
        if (inserted) {
            at->second = "b" + std::to_string(blank_labels_.size());
        }
        return at->second;
    }

    RaptorWorld world_;
    RaptorSerializer serializer_;
    RaptorIostream stream_;
    Uri base_;
    ErrorLog log_;
    void* output_ = nullptr;
    std::size_t length_ = 0;
    std::unordered_map<std::string, std::string> blank_labels_;
};

// The ontology's own IRI, which editors write as xml:base; empty when the graph names none.
std::string ontology_iri(const std::vector<Triple>& triples) {
    const std::string ontology = std::string(owl_ns) + "Ontology";
    for (const auto& t : triples) {
        if (t.subject.kind == TermKind::Iri && is_type_triple(t) && t.object.value == ontology) {
            return t.subject.value;
        }
    }
    return {};
}

std::string escape_attribute(std::string_view value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Lays the root start tag out as editors write it: the default namespace, then xml:base, then
// the other declarations. The readers of a root tag (the dictionary conversion, the query
// window's prefix list) skip exactly the first two attributes. raptor also keeps only one
// prefix per namespace IRI, so a file declaring both xmlns and xmlns:pizza for the same IRI
// would lose pizza: on saving; every declaration the graph asked for is put back.
std::string lay_out_root(std::string xml, const std::vector<Namespace>& namespaces) {
    const std::string tag = "<rdf:RDF";
    const auto root = xml.find(tag);
    if (root == std::string::npos) {
        return xml;
    }
    const auto close = xml.find('>', root);
    const bool empty_element = xml[close - 1] == '/';
    const auto attributes_end = empty_element ? close - 1 : close;

    std::vector<std::pair<std::string, std::string>> attributes; // name, quoted value
    for (auto pos = root + tag.size(); pos < attributes_end;) {
        const auto name_begin = xml.find_first_not_of(" \n\t\r", pos);
        if (name_begin == std::string::npos || name_begin >= attributes_end) {
            break;
        }
        const auto equals = xml.find('=', name_begin);
        const auto value_end = xml.find('"', equals + 2) + 1;
        attributes.emplace_back(xml.substr(name_begin, equals - name_begin),
                                xml.substr(equals + 1, value_end - equals - 1));
        pos = value_end;
    }
    const auto declared = [&](const std::string& name) {
        return std::any_of(attributes.begin(), attributes.end(),
                           [&](const auto& a) { return a.first == name; });
    };
    for (const auto& ns : namespaces) {
        const auto name = ns.prefix.empty() ? std::string("xmlns") : "xmlns:" + ns.prefix;
        if (!declared(name)) {
            attributes.emplace_back(name, "\"" + escape_attribute(ns.uri) + "\"");
        }
    }
    const auto rank = [](const std::string& name) {
        return name == "xmlns" ? 0 : name == "xml:base" ? 1 : 2;
    };
    std::stable_sort(attributes.begin(), attributes.end(),
                     [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
    std::string laid_out = tag;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        laid_out += (i == 0 ? " " : "\n   ") + attributes[i].first + "=" + attributes[i].second;
    }
    xml.replace(root, attributes_end - root, laid_out);
    return xml;
}

} // namespace

std::string write_rdfxml(const ParsedGraph& graph) {
    refuse_unwritable_characters(graph.triples);
    const auto namespaces = declarations(graph);
    const auto first = node_type_triples(graph.triples);
    Writer writer(ontology_iri(graph.triples));
    for (const auto& ns : namespaces) {
        writer.declare(ns);
    }
    writer.start();
    for (const bool types_first : {true, false}) {
        for (std::size_t i = 0; i < graph.triples.size(); ++i) {
            if (first[i] == types_first) {
                writer.add(graph.triples[i]);
            }
        }
    }
    std::string xml = lay_out_root(writer.finish(), namespaces);
    // The last guard before a file is replaced: what no reader takes back is never written.
    try {
        parse_rdf_text(xml, Syntax::RdfXml, ontology_iri(graph.triples));
    } catch (const ParseError& e) {
        throw std::runtime_error(std::string("the RDF/XML written for this graph does not read "
                                             "back, so nothing was written: ") +
                                 e.what());
    }
    return xml;
}

} // namespace varnelo::rdf
