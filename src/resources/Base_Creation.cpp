#include "resources/Base_Creation.hpp"

#include "platform/Files.hpp"
#include "platform/Text.hpp"
#include "platform/Xml_Markup.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <memory>
#include <optional>
#include <stdexcept>

namespace varnelo {

namespace {

// The member of a dictionary that holds its prefix map rather than a thing.
constexpr const char* prefix_member = "PREFIX";

// ---- Lenient parsing ----------------------------------------------------------------------

// An ontology is outside input: an external entity must never make the parser read a local
// file or fetch anything, so every external load is refused while we parse.
xmlParserInputPtr refuse_external_entity(const char*, const char*, xmlParserCtxtPtr) {
    return nullptr;
}

class ExternalEntitiesRefused {
public:
    ExternalEntitiesRefused() : previous_(xmlGetExternalEntityLoader()) {
        xmlSetExternalEntityLoader(refuse_external_entity);
    }
    ~ExternalEntitiesRefused() { xmlSetExternalEntityLoader(previous_); }
    ExternalEntitiesRefused(const ExternalEntitiesRefused&) = delete;
    ExternalEntitiesRefused& operator=(const ExternalEntitiesRefused&) = delete;

private:
    xmlExternalEntityLoader previous_;
};

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

constexpr int lenient_options =
    XML_PARSE_RECOVER | XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The text was read as UTF-8, so it is parsed as UTF-8 whatever its declaration says.
constexpr const char* text_encoding = "UTF-8";

std::runtime_error no_element_found(std::string_view origin) {
    return std::runtime_error(
        std::string(origin) +
        ": not an RDF/XML document, no XML element found (Turtle files must be uploaded "
        "through the converter; OWL Functional and Manchester syntax cannot be read)");
}

Document parse_leniently(std::string_view xml_text, std::string_view origin) {
    if (xml_text.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::runtime_error(std::string(origin) + ": too large to parse as XML");
    }
    const ExternalEntitiesRefused guard;
    Document doc(xmlReadMemory(xml_text.data(), static_cast<int>(xml_text.size()), nullptr,
                               text_encoding, lenient_options),
                 &xmlFreeDoc);
    if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) {
        throw no_element_found(origin);
    }
    return doc;
}

// ---- Serialised text ----------------------------------------------------------------------

std::string_view as_view(const xmlChar* text) {
    return text == nullptr ? std::string_view() : reinterpret_cast<const char*>(text);
}

// In text, only the three markup characters become references. In attribute values the quote
// does too, and so do line breaks and tabs, so that a start tag always stays on one line.
void append_escaped(std::string& out, std::string_view text, bool attribute) {
    for (const char c : text) {
        const char* reference = nullptr;
        switch (c) {
        case '&':
            reference = "&amp;";
            break;
        case '<':
            reference = "&lt;";
            break;
        case '>':
            reference = "&gt;";
            break;
        case '"':
            reference = attribute ? "&quot;" : nullptr;
            break;
        case '\n':
            reference = attribute ? "&#10;" : nullptr;
            break;
        case '\r':
            reference = attribute ? "&#13;" : nullptr;
            break;
        case '\t':
            reference = attribute ? "&#9;" : nullptr;
            break;
        default:
            break;
        }
        if (reference != nullptr) {
            out += reference;
        } else {
            out += c;
        }
    }
}

void append_escaped_attribute(std::string& out, std::string_view value) {
    append_escaped(out, value, true);
}

std::string escaped_attribute(std::string_view value) {
    std::string out;
    append_escaped_attribute(out, value);
    return out;
}

bool is_xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void append_text(std::string& out, std::string_view text) {
    if (std::all_of(text.begin(), text.end(), is_xml_space)) {
        if (!text.empty()) {
            out += text.find('\n') != std::string_view::npos ? '\n' : ' ';
        }
        return;
    }
    append_escaped(out, text, false);
}

void append_qualified_name(std::string& out, const xmlNs* ns, const xmlChar* name) {
    if (ns != nullptr && ns->prefix != nullptr) {
        out += as_view(ns->prefix);
        out += ':';
    }
    out += as_view(name);
}

std::string qualified_name(const xmlNs* ns, const xmlChar* name) {
    std::string out;
    append_qualified_name(out, ns, name);
    return out;
}

std::string attribute_value(const xmlAttr* attribute) {
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute));
    std::string out(as_view(value));
    xmlFree(value);
    return out;
}

// libxml2 never keeps a declaration of the reserved prefix xml, yet ontology editors write one
// on the root, and the root's declarations make the "PREFIX" map. So its place among the root's
// namespace declarations (counting the others before it) is read from the text itself.
std::size_t skip_markup_declaration(std::string_view text, std::size_t pos) {
    char quote = 0;
    int depth = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (text.compare(pos, 4, "<!--") == 0) {
            pos = text.find("-->", pos + 4);
            if (pos == std::string_view::npos) {
                return pos;
            }
            pos += 2;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            return pos + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t root_start_tag(std::string_view text) {
    std::size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        const auto rest = text.substr(pos);
        if (rest.starts_with("<?")) {
            pos = text.find("?>", pos + 2);
            pos = pos == std::string_view::npos ? pos : pos + 2;
        } else if (rest.starts_with("<!--")) {
            pos = text.find("-->", pos + 4);
            pos = pos == std::string_view::npos ? pos : pos + 3;
        } else if (rest.starts_with("<!")) {
            pos = skip_markup_declaration(text, pos + 2);
        } else {
            return pos;
        }
        if (pos == std::string_view::npos) {
            break;
        }
    }
    return std::string_view::npos;
}

std::optional<std::size_t> xml_prefix_declaration(std::string_view text) {
    auto pos = root_start_tag(text);
    if (pos == std::string_view::npos) {
        return std::nullopt;
    }
    const auto skip_space = [&] {
        while (pos < text.size() && is_xml_space(text[pos])) {
            ++pos;
        }
    };
    pos = text.find_first_of(" \t\r\n/>", pos);
    std::size_t declarations = 0;
    while (pos < text.size()) {
        skip_space();
        if (pos >= text.size() || text[pos] == '>' || text[pos] == '/') {
            break;
        }
        const auto name_end = text.find_first_of(" \t\r\n=", pos);
        if (name_end == std::string_view::npos) {
            break;
        }
        const auto name = text.substr(pos, name_end - pos);
        pos = name_end;
        skip_space();
        if (pos >= text.size() || text[pos] != '=') {
            break;
        }
        ++pos;
        skip_space();
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\'')) {
            break;
        }
        const auto value_end = text.find(text[pos], pos + 1);
        if (value_end == std::string_view::npos) {
            break;
        }
        pos = value_end + 1;
        if (name == "xmlns:xml") {
            return declarations;
        }
        if (name == "xmlns" || name.starts_with("xmlns:")) {
            ++declarations;
        }
    }
    return std::nullopt;
}

constexpr std::string_view xml_namespace_declaration =
    " xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"";

void append_node(std::string& out, const xmlNode* node);

// Everything of the start tag but its closing "/>" or ">".
void append_open_tag(std::string& out, const xmlNode* element,
                     std::optional<std::size_t> xml_declaration_at) {
    out += '<';
    append_qualified_name(out, element->ns, element->name);
    for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        out += ' ';
        append_qualified_name(out, a->ns, a->name);
        out += "=\"";
        append_escaped_attribute(out, attribute_value(a));
        out += '"';
    }
    std::size_t declared = 0;
    for (const xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next, ++declared) {
        if (xml_declaration_at == declared) {
            out += xml_namespace_declaration;
        }
        out += " xmlns";
        if (ns->prefix != nullptr) {
            out += ':';
            out += as_view(ns->prefix);
        }
        out += "=\"";
        append_escaped_attribute(out, as_view(ns->href));
        out += '"';
    }
    if (xml_declaration_at && *xml_declaration_at >= declared) {
        out += xml_namespace_declaration;
    }
}

void append_element(std::string& out, const xmlNode* element,
                    std::optional<std::size_t> xml_declaration_at = std::nullopt) {
    append_open_tag(out, element, xml_declaration_at);
    if (element->children == nullptr) {
        out += "/>";
        return;
    }
    out += '>';
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        append_node(out, child);
    }
    out += "</";
    append_qualified_name(out, element->ns, element->name);
    out += '>';
}

void append_node(std::string& out, const xmlNode* node) {
    switch (node->type) {
    case XML_ELEMENT_NODE:
        append_element(out, node);
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        append_text(out, as_view(node->content));
        break;
    case XML_COMMENT_NODE:
        out += "<!--";
        out += as_view(node->content);
        out += "-->";
        break;
    case XML_PI_NODE:
        out += "<?";
        out += as_view(node->name);
        if (node->content != nullptr) {
            out += ' ';
            out += as_view(node->content);
        }
        out += "?>";
        break;
    case XML_ENTITY_REF_NODE:
        // Only an entity the document never declares is left unexpanded.
        out += '&';
        out += as_view(node->name);
        out += ';';
        break;
    default:
        break;
    }
}

void append_dtd(std::string& out, xmlDoc* doc, xmlNode* dtd) {
    const std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(),
                                                                      &xmlBufferFree);
    if (buffer && xmlNodeDump(buffer.get(), doc, dtd, 0, 0) >= 0) {
        out += as_view(xmlBufferContent(buffer.get()));
    }
}

enum class Extent { whole, up_to_first_child_tag };

// `xml_text` is the text `doc` was parsed from. The prefix map reads only the written text up to
// the first tag inside the root, and a large ontology's whole text would cost a copy of it.
std::string serialise_document(xmlDoc* doc, std::string_view xml_text,
                               Extent extent = Extent::whole) {
    std::string out = "<?xml version=\"1.0\"?>\n";
    for (xmlNode* node = doc->children; node != nullptr; node = node->next) {
        if (node->type == XML_DTD_NODE) {
            append_dtd(out, doc, node);
        } else if (node->type == XML_ELEMENT_NODE && extent == Extent::up_to_first_child_tag) {
            append_open_tag(out, node, xml_prefix_declaration(xml_text));
            if (node->children == nullptr) {
                out += "/>";
                return out;
            }
            out += '>';
            const xmlNode* child = node->children;
            for (; child != nullptr &&
                   (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
                    child->type == XML_ENTITY_REF_NODE);
                 child = child->next) {
                append_node(out, child);
            }
            out += '<';
            return out;
        } else if (node->type == XML_ELEMENT_NODE) {
            append_element(out, node, xml_prefix_declaration(xml_text));
        } else {
            append_node(out, node);
        }
        out += '\n';
    }
    return out;
}

// ---- Prefix map ---------------------------------------------------------------------------

std::vector<std::string_view> split_at_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    while (true) {
        while (pos < text.size() && is_xml_space(text[pos])) {
            ++pos;
        }
        if (pos == text.size()) {
            return pieces;
        }
        const auto end =
            std::find_if(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(), is_xml_space);
        const auto stop = static_cast<std::size_t>(end - text.begin());
        pieces.push_back(text.substr(pos, stop - pos));
        pos = stop;
    }
}

// ---- Extraction rules ---------------------------------------------------------------------

void remove_all(std::string& line, std::string_view what) {
    for (auto pos = line.find(what); pos != std::string::npos; pos = line.find(what, pos)) {
        line.erase(pos, what.size());
    }
}

void label_cleaning(std::string& line, std::string_view tag) {
    const std::string name(tag);
    remove_all(line, "</" + name + ">");
    remove_all(line, "<" + name + ">");
    if (line.starts_with("<" + name + " ")) {
        const auto last = line.rfind('>');
        if (last != std::string::npos) {
            line.erase(0, last + 1);
        }
    }
}

std::string resource_cleaning(std::string& line, std::string_view trigger) {
    remove_all(line, trigger);
    remove_all(line, "/>");
    // Drops the quotes around the URI.
    return line.size() < 2 ? std::string() : line.substr(1, line.size() - 2);
}

enum class Cleaning { label, preferred_name, resource };
enum class Placing { front_once, front, back };

struct Rule {
    std::string_view trigger;
    Cleaning cleaning;
    std::string_view tag; // the tag that label cleaning removes
    std::vector<std::string> ThingRecord::*target;
    Placing placing;
    bool individuals_only = false;
};

constexpr std::string_view preferred_name_trigger = "<RID:Preferred_name xml:lang=\"en\">";

const std::vector<Rule>& extraction_rules() {
    using R = ThingRecord;
    static const std::vector<Rule> rules = {
        {"</rdfs:label>", Cleaning::label, "rdfs:label", &R::words, Placing::front_once},
        {preferred_name_trigger, Cleaning::preferred_name, "", &R::words, Placing::front},
        {"</skos:altLabel>", Cleaning::label, "skos:altLabel", &R::words, Placing::front_once},
        {"</skos:prefLabel>", Cleaning::label, "skos:prefLabel", &R::words, Placing::front_once},
        {"</skos:hiddenLabel>", Cleaning::label, "skos:hiddenLabel", &R::words,
         Placing::front_once},
        {"<NDF-RT:Synonym>", Cleaning::label, "NDF-RT:Synonym", &R::words, Placing::front_once},
        {"<NDF-RT:Display_Name>", Cleaning::label, "NDF-RT:Display_Name", &R::words,
         Placing::front_once},
        {"<NDF-RT:MeSH_Name>", Cleaning::label, "NDF-RT:MeSH_Name", &R::words, Placing::front_once},
        {"</RID:Synonym>", Cleaning::label, "RID:Synonym", &R::words, Placing::front_once},
        {"<rdfs:subClassOf rdf:resource=", Cleaning::resource, "", &R::subclassof, Placing::back},
        {"<rdfs:subPropertyOf rdf:resource=", Cleaning::resource, "", &R::subpropertyof,
         Placing::back},
        {"<owl:inverseOf rdf:resource=", Cleaning::resource, "", &R::inverseof, Placing::back},
        {"</rdfs:comment>", Cleaning::label, "rdfs:comment", &R::comment, Placing::back},
        {"</skos:definition>", Cleaning::label, "skos:definition", &R::comment, Placing::back},
        {"<rdfs:domain rdf:resource=", Cleaning::resource, "", &R::domain, Placing::back},
        {"<rdfs:range rdf:resource=", Cleaning::resource, "", &R::range, Placing::back},
        {"<rdf:type rdf:resource=", Cleaning::resource, "", &R::types, Placing::back, true},
    };
    return rules;
}

void apply_rules(std::string line, ThingRecord& record, bool individual) {
    for (const auto& rule : extraction_rules()) {
        if (line.find(rule.trigger) == std::string::npos ||
            (rule.individuals_only && !individual)) {
            continue;
        }
        std::string value;
        switch (rule.cleaning) {
        case Cleaning::label:
            label_cleaning(line, rule.tag);
            value = line;
            break;
        case Cleaning::preferred_name:
            remove_all(line, "</RID:Preferred_name>");
            remove_all(line, preferred_name_trigger);
            value = line;
            break;
        case Cleaning::resource:
            value = resource_cleaning(line, rule.trigger);
            break;
        }
        auto& list = record.*rule.target;
        switch (rule.placing) {
        case Placing::front_once:
            if (std::find(list.begin(), list.end(), value) == list.end()) {
                list.insert(list.begin(), std::move(value));
            }
            break;
        case Placing::front:
            list.insert(list.begin(), std::move(value));
            break;
        case Placing::back:
            list.push_back(std::move(value));
            break;
        }
    }
}

void apply_lines(const std::vector<std::string>& lines, ThingRecord& record) {
    const bool individual = record.category == category_individual;
    for (const auto& line : lines) {
        apply_rules(line, record, individual);
    }
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// ---- Things -------------------------------------------------------------------------------

struct ElementKind {
    std::string_view name;
    std::string_view category;
};

constexpr ElementKind element_kinds[] = {
    {"owl:ObjectProperty", category_object_property},
    {"owl:DatatypeProperty", category_datatype_property},
    {"owl:Class", category_class},
    {"owl:NamedIndividual", category_individual},
};

// The thing's URI as serialised: rdf:about, or "#X" for rdf:ID="X" exactly as if it were written
// rdf:about="#X". Nothing for an element with neither, such as an anonymous class expression,
// since every reader expects URI keys.
std::optional<std::string> thing_key(const xmlNode* element) {
    std::optional<std::string> id;
    for (const xmlAttr* a = element->properties; a != nullptr; a = a->next) {
        const auto name = qualified_name(a->ns, a->name);
        if (name == "rdf:about") {
            return escaped_attribute(attribute_value(a));
        }
        if (name == "rdf:ID" && !id) {
            id = "#" + escaped_attribute(attribute_value(a));
        }
    }
    return id;
}

struct ThingsByKind {
    ThingMap maps[std::size(element_kinds)];
};

std::optional<std::size_t> kind_of(const xmlNode* element) {
    const auto name = qualified_name(element->ns, element->name);
    for (std::size_t kind = 0; kind < std::size(element_kinds); ++kind) {
        if (name == element_kinds[kind].name) {
            return kind;
        }
    }
    return std::nullopt;
}

// The element and everything inside it, in document order.
void collect_things(const xmlNode* element, std::string_view base_name, ThingsByKind& found) {
    if (const auto kind = kind_of(element)) {
        if (const auto key = thing_key(element)) {
            std::string text;
            append_element(text, element);
            const auto lines = split_lines(text);
            auto& map = found.maps[*kind];
            // Ontologies describe one thing over several elements: the same class repeated, or
            // an empty reference to it nested in another class's axioms. A later element adds
            // to the record; replacing it would wipe the labels and superclasses read so far.
            if (auto known = map.find(*key); known != map.end()) {
                apply_lines(lines, known.value());
            } else {
                map.insert(
                    {*key, read_thing(lines, *key, element_kinds[*kind].category, base_name)});
            }
        }
    }
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            collect_things(child, base_name, found);
        }
    }
}

// ---- Streaming conversion -----------------------------------------------------------------

// Far beyond any real ontology, yet a crafted file past them costs the parser time that grows
// with their square: each attribute is compared with those before it, and nesting feeds the
// recursive walks above.
constexpr int max_attributes = 1'000;
constexpr int max_depth = 200;

// The parser compares each attribute of a start tag with every one before it, before any handler
// of ours sees the tag: the tags of the text are counted first. Tags that entities bring are
// counted as they are parsed.
std::optional<std::size_t> tag_with_too_many_attributes(std::string_view text) {
    constexpr auto npos = std::string_view::npos;
    std::size_t pos = 0;
    while (pos < text.size() && (pos = text.find('<', pos)) != npos) {
        if (const auto past = past_comment_cdata_or_pi(text, pos)) {
            pos = *past;
        } else if (text.substr(pos).starts_with("<!")) {
            pos = skip_markup_declaration(text, pos + 2);
        } else {
            const auto start = pos;
            int attributes = 0;
            char quote = 0;
            for (++pos; pos < text.size(); ++pos) {
                const char c = text[pos];
                if (quote != 0) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=' && ++attributes > max_attributes) {
                    return start;
                } else if (c == '>' || c == '<') {
                    break;
                }
            }
        }
    }
    return std::nullopt;
}

const std::string too_many_attributes =
    "an element with more than " + std::to_string(max_attributes) + " attributes";

std::string refusal_at(long line, std::string_view what) {
    return "refused at line " + std::to_string(line) + ": " + std::string(what);
}

// The tree of an ontology of a hundred megabytes takes several times its size, so the parser
// builds one child of the root at a time: once it is closed, its things are read and it is freed.
// The root stays, with the text before its first child, which the prefix map reads.
struct Conversion {
    std::string_view xml_text;
    std::string_view base_name;
    ThingsByKind found;
    std::optional<PrefixMap> prefix;
    // An ontology whose root is itself a thing is read whole, at the end, as the root's text
    // holds everything inside it.
    bool root_is_thing = false;
    std::string refusal;
};

Conversion& conversion_of(xmlParserCtxtPtr context) {
    return *static_cast<Conversion*>(context->_private);
}

void refuse(xmlParserCtxtPtr context, std::string reason) {
    auto& conversion = conversion_of(context);
    if (conversion.refusal.empty()) {
        conversion.refusal = std::move(reason);
    }
    xmlStopParser(context);
}

void read_prefix(Conversion& conversion, xmlDoc* doc) {
    conversion.prefix =
        prefix_map(serialise_document(doc, conversion.xml_text, Extent::up_to_first_child_tag));
}

// Besides the child just closed, the root may hold children the parser never reports closed: one
// whose start tag lacks its ">", or the last one of a truncated file.
void read_children(const xmlNode* root, Conversion& conversion) {
    for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            collect_things(child, conversion.base_name, conversion.found);
        }
    }
}

void start_element(void* ctx, const xmlChar* local_name, const xmlChar* prefix, const xmlChar* uri,
                   int namespace_count, const xmlChar** namespaces, int attribute_count,
                   int defaulted, const xmlChar** attributes) {
    auto* context = static_cast<xmlParserCtxtPtr>(ctx);
    auto& conversion = conversion_of(context);
    if (attribute_count + namespace_count > max_attributes) {
        refuse(context, refusal_at(xmlSAX2GetLineNumber(ctx), too_many_attributes));
        return;
    }
    // The parser's own count of open elements: it closes some without telling us.
    const int depth = context->nodeNr + 1;
    if (depth > max_depth) {
        refuse(context,
               refusal_at(xmlSAX2GetLineNumber(ctx),
                          "elements nested more than " + std::to_string(max_depth) + " deep"));
        return;
    }
    xmlSAX2StartElementNs(ctx, local_name, prefix, uri, namespace_count, namespaces,
                          attribute_count, defaulted, attributes);
    if (depth == 1 && context->node != nullptr) {
        conversion.root_is_thing = kind_of(context->node).has_value();
    } else if (depth == 2 && !conversion.prefix) {
        read_prefix(conversion, context->myDoc);
    }
}

void end_element(void* ctx, const xmlChar* local_name, const xmlChar* prefix, const xmlChar* uri) {
    auto* context = static_cast<xmlParserCtxtPtr>(ctx);
    auto& conversion = conversion_of(context);
    const xmlNode* closed = context->node;
    xmlSAX2EndElementNs(ctx, local_name, prefix, uri);
    xmlNode* root = xmlDocGetRootElement(context->myDoc);
    if (conversion.root_is_thing || closed == nullptr || root == nullptr ||
        closed->parent != root) {
        return;
    }
    read_children(root, conversion);
    // Every child goes, not only the element: the parser appends new text to the root's last
    // text child, and that must not be one of the freed nodes.
    xmlNode* children = root->children;
    root->children = nullptr;
    root->last = nullptr;
    xmlFreeNodeList(children);
}

// The parser pulls the text in small pieces and drops what it has parsed, so it never holds a
// second copy of a large file.
struct TextSource {
    std::string_view text;
    std::size_t read = 0;
};

int read_text(void* source_pointer, char* buffer, int length) {
    auto& source = *static_cast<TextSource*>(source_pointer);
    const auto size = std::min(static_cast<std::size_t>(length), source.text.size() - source.read);
    std::memcpy(buffer, source.text.data() + source.read, size);
    source.read += size;
    return static_cast<int>(size);
}

using ParserContext = std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)>;

// The same parser, options and encoding as parse_leniently, so a malformed file is repaired the
// same way.
ParserContext streaming_parser(Conversion& conversion, TextSource& source) {
    xmlSAXHandler handler{};
    xmlSAXVersion(&handler, 2);
    handler.startElementNs = start_element;
    handler.endElementNs = end_element;
    ParserContext context(xmlCreateIOParserCtxt(&handler, nullptr, read_text, nullptr, &source,
                                                XML_CHAR_ENCODING_NONE),
                          &xmlFreeParserCtxt);
    if (!context) {
        throw std::bad_alloc();
    }
    context->_private = &conversion;
    xmlCtxtUseOptions(context.get(), lenient_options);
    // What reading with a given encoding does: the declaration no longer decides.
    context->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(text_encoding));
    if (auto* utf8 = xmlFindCharEncodingHandler(text_encoding)) {
        xmlSwitchToEncoding(context.get(), utf8);
    }
    return context;
}

ResourceDictionary convert_streaming(std::string_view xml_text, std::string_view base_name) {
    Conversion conversion;
    conversion.xml_text = xml_text;
    conversion.base_name = base_name;
    const ExternalEntitiesRefused guard;
    if (const auto tag = tag_with_too_many_attributes(xml_text)) {
        const auto line = std::count(xml_text.begin(), xml_text.begin() + *tag, '\n') + 1;
        throw std::runtime_error(std::string(base_name) + ": " +
                                 refusal_at(line, too_many_attributes));
    }
    TextSource source{xml_text};
    const auto context = streaming_parser(conversion, source);
    xmlParseDocument(context.get());
    const Document document(context->myDoc, &xmlFreeDoc);
    context->myDoc = nullptr;
    if (!conversion.refusal.empty()) {
        throw std::runtime_error(std::string(base_name) + ": " + conversion.refusal);
    }
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (root == nullptr) {
        throw no_element_found(base_name);
    }
    if (!conversion.prefix) {
        read_prefix(conversion, document.get());
    }
    if (conversion.root_is_thing) {
        collect_things(root, base_name, conversion.found);
    } else {
        read_children(root, conversion);
    }
    ResourceDictionary dictionary;
    dictionary.prefix = std::move(*conversion.prefix);
    for (auto& map : conversion.found.maps) {
        for (auto& [key, record] : map) {
            // The dictionary keeps its prefix map under this key: the thing would be overwritten
            // and counted all the same, and readers take the member out as the prefix map.
            if (key == prefix_member) {
                throw std::runtime_error(std::string(base_name) + ": a thing has the URI \"" +
                                         std::string(prefix_member) +
                                         "\", which a resource dictionary keeps for its prefix "
                                         "map; give it another rdf:about");
            }
            dictionary.things.insert_or_assign(key, std::move(record));
        }
    }
    return dictionary;
}

// ---- Reading the file ---------------------------------------------------------------------

std::string read_utf8(const std::string& path) {
    auto text = read_file(path);
    require_utf8(path, text);
    return text;
}

std::string without_every(std::string text, std::string_view what) {
    remove_all(text, what);
    return text;
}

// Tries the path as given, without any ".xml", then with ".xml" added, as a stored Turtle
// conversion may be named either way.
std::string read_ontology(const std::string& base_name) {
    const std::string attempts[] = {base_name, without_every(base_name, ".xml"),
                                    base_name + ".xml"};
    std::string first_error;
    for (const auto& path : attempts) {
        try {
            return read_utf8(path);
        } catch (const std::runtime_error& e) {
            if (first_error.empty()) {
                first_error = e.what();
            }
        }
    }
    // A name without ".xml" is the same path twice; naming it again would only puzzle.
    if (attempts[1] == attempts[0]) {
        throw std::runtime_error(first_error + " (also tried " + attempts[2] + ")");
    }
    throw std::runtime_error(first_error + " (also tried " + attempts[1] + " and " + attempts[2] +
                             ")");
}

} // namespace

std::string serialised_text(std::string_view xml_text, std::string_view origin) {
    const auto doc = parse_leniently(xml_text, origin);
    return serialise_document(doc.get(), xml_text);
}

std::vector<RootDeclaration> root_declarations(std::string_view serialised) {
    std::size_t start = 0;
    for (int cut = 0; cut < 2; ++cut) {
        start = serialised.find('<', start);
        if (start == std::string_view::npos) {
            return {};
        }
        ++start;
    }
    const auto end = serialised.find('<', start);
    const auto pieces = split_at_white_space(serialised.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start));
    std::vector<RootDeclaration> declarations;
    for (std::size_t i = 3; i < pieces.size(); ++i) {
        auto piece = pieces[i];
        if (const auto colon = piece.find(':'); colon != std::string_view::npos) {
            piece.remove_prefix(colon + 1);
        }
        const auto equals = piece.find('=');
        // A default namespace past the first two attributes, or a word of a comment before the
        // root, is no declaration of a prefix: skipping it keeps every other declaration.
        if (equals == std::string_view::npos) {
            continue;
        }
        declarations.push_back(
            {piece.substr(0, equals), piece.substr(equals + 1), i + 1 == pieces.size()});
    }
    return declarations;
}

PrefixMap prefix_map(std::string_view serialised) {
    PrefixMap map;
    for (const auto& [name, value, last] : root_declarations(serialised)) {
        auto ns = value;
        if (const auto slashes = ns.find("//"); slashes != std::string_view::npos) {
            ns.remove_prefix(slashes + 2);
        } else if (!ns.empty()) {
            ns.remove_prefix(1);
        }
        if (last) {
            if (ns.ends_with('>')) {
                ns.remove_suffix(1);
            }
            if (ns.ends_with('/')) {
                ns.remove_suffix(1);
            }
        }
        if (!ns.empty()) {
            ns.remove_suffix(1);
        }
        map.insert_or_assign(std::string(ns), std::string(name));
    }
    return map;
}

ThingRecord read_thing(const std::vector<std::string>& lines, std::string_view about,
                       std::string_view category, std::string_view base_name) {
    ThingRecord record;
    record.category = std::string(category);
    record.source_name = std::string(base_name);
    record.words.push_back(local_name(about));
    apply_lines(lines, record);
    return record;
}

ResourceDictionary convert_ontology(std::string_view xml_text, std::string_view base_name) {
    return convert_streaming(xml_text, base_name);
}

std::string dictionary_stem(std::string_view base_name) {
    std::string stem(base_name);
    remove_all(stem, "Knowledge_Bases\\");
    remove_all(stem, "Knowledge_Bases/");
    // A name that begins with its only full stop (".hidden") is all stem: cut there, the
    // dictionary would be named " (3).json".
    if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) {
        stem.erase(dot);
    }
    if (stem.find_first_of("/\\") != std::string::npos) {
        throw std::runtime_error(std::string(base_name) +
                                 ": its dictionary would be written outside Dictionaries; give "
                                 "the path of a file in Knowledge_Bases, such as "
                                 "Knowledge_Bases/pizza");
    }
    return stem;
}

DictionaryWritten create_dictionary(const std::string& base_name, std::ostream& progress) {
    const auto stem = dictionary_stem(base_name);
    const auto dictionary = convert_ontology(read_ontology(base_name), base_name);
    const auto count = dictionary.things.size();
    progress << count << '\n' << base_name << std::endl;
    const auto file_name = dictionary_file_name(stem, count);
    std::filesystem::create_directories(dictionaries_folder);
    write_resource_dictionary(dictionaries_folder / file_name, dictionary);
    return {file_name, count};
}

} // namespace varnelo
