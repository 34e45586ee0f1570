/*
 * Reads the paragraph texts of a Word document. docx_paragraphs opens the ZIP archive, refuses a
 * missing or oversized word/document.xml, and streams that entry through EntryStream into a
 * libxml2 text reader. BodyReader then walks the nodes in order and builds one string per w:p from
 * the text in w:t elements and from tab, break and hyphen elements inside runs. It skips
 * markup-compatibility Fallback branches. Every failure throws std::runtime_error, prefixed with
 * the path.
 */
#include "documents/Document_Import.hpp"
#include "documents/Size_Limit.hpp"

#include <cstring>
#include <libxml/xmlreader.h>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace varnelo {

namespace {

// The main part's name is both the ZIP entry looked up and the URL given to the XML reader for its
// messages.
constexpr const char* main_part = "word/document.xml";
// Transitional and strict WordprocessingML, and the markup-compatibility namespace whose
// fallback branches repeat what their preferred branch already holds.
constexpr std::string_view word_ns = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view strict_word_ns = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr std::string_view compatibility_ns =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Deleters for unique_ptr; zip_discard closes the read-only archive without writing anything back.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct ReaderFreer {
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};

// Feeds the XML reader from the ZIP entry and stops it once more than `limit` bytes came out,
// whatever the entry declared.
struct EntryStream {
    zip_file_t* file;
    std::size_t limit;
    // Counts the inflated bytes delivered so far, across all calls; error keeps the reason a call
    // refused, which run reports in place of the parser's message.
    std::size_t read = 0;
    std::string error;

    // libxml2 input callback: returns the bytes copied into buffer, 0 at the end of the entry, or
    // -1 to abort. Example: with limit 1000 and reads of 600 and 600, read reaches 1200 on the
    // second call and parsing stops, although the entry declared less.
    static int callback(void* context, char* buffer, int length) {
        auto& self = *static_cast<EntryStream*>(context);
        const auto n = zip_fread(self.file, buffer, static_cast<zip_uint64_t>(length));
        if (n < 0) {
            self.error = std::string("damaged Word document: ") +
                         zip_error_strerror(zip_file_get_error(self.file));
            return -1;
        }
        self.read += static_cast<std::size_t>(n);
        if (self.read > self.limit) {
            self.error = "refused: its text part inflates to more than " + megabytes(self.limit);
            return -1;
        }
        return static_cast<int>(n);
    }
};

// Strict and transitional documents count alike; an element with no namespace is never a Word
// element.
bool is_word(const xmlChar* ns) {
    if (ns == nullptr) {
        return false;
    }
    const std::string_view uri(reinterpret_cast<const char*>(ns));
    return uri == word_ns || uri == strict_word_ns;
}

class BodyReader {
public:
    BodyReader(xmlTextReaderPtr reader, const std::string& path) : reader_(reader), path_(path) {}

    // Status 0 means the document ended, below 0 an error. A refusal stored by EntryStream wins
    // over the XML message, because aborting the input also makes the parser report an error.
    std::vector<std::string> run(const EntryStream& stream) {
        int status = xmlTextReaderRead(reader_);
        while (status == 1) {
            status = step();
        }
        if (status < 0) {
            throw std::runtime_error(
                path_ + ": " +
                (stream.error.empty() ? "damaged Word document: " + xml_error_ : stream.error));
        }
        return std::move(paragraphs_);
    }

    // Keeps only the first message, with its line, and strips the newlines that end it.
    static void record_error(void* context, xmlErrorPtr error) {
        auto& self = *static_cast<BodyReader*>(context);
        if (self.xml_error_.empty() && error != nullptr && error->message != nullptr) {
            self.xml_error_ = "line " + std::to_string(error->line) + ": " + error->message;
            while (!self.xml_error_.empty() && self.xml_error_.back() == '\n') {
                self.xml_error_.pop_back();
            }
        }
    }

private:
    // Handles the current node and moves on; returns xmlTextReaderRead's status.
    int step() {
        const int type = xmlTextReaderNodeType(reader_);
        const auto* ns = xmlTextReaderConstNamespaceUri(reader_);
        const std::string_view name(
            reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader_)));
        if (type == XML_READER_TYPE_ELEMENT) {
            // xmlTextReaderNext jumps over the whole Fallback subtree so a paragraph's text is not
            // taken twice; its status is returned directly, so no further read follows.
            if (ns != nullptr && reinterpret_cast<const char*>(ns) == compatibility_ns &&
                name == "Fallback") {
                return xmlTextReaderNext(reader_);
            }
            if (is_word(ns)) {
                start_element(name, xmlTextReaderIsEmptyElement(reader_) == 1);
            }
        } else if (type == XML_READER_TYPE_END_ELEMENT && is_word(ns)) {
            end_element(name);
        } else if (in_text_ && (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                                type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE)) {
            append(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader_)));
        }
        return xmlTextReaderRead(reader_);
    }

    void start_element(std::string_view name, bool empty) {
        // Each w:p gets its entry at once, so an empty paragraph still yields an empty string, and
        // order follows start tags: a text box's paragraph comes after the paragraph holding it. A
        // self-closing w:p is popped at once, since no end tag will come.
        if (name == "p") {
            open_.push_back(paragraphs_.size());
            paragraphs_.emplace_back();
            if (empty) {
                open_.pop_back();
            }
        } else if (name == "t") {
            in_text_ = !empty;
        } else if (name == "r") {
            in_run_ = !empty;
        } else if (in_run_ && name == "tab") {
            append("\t");
        } else if (in_run_ && (name == "br" || name == "cr")) {
            append("\n");
        } else if (in_run_ && name == "noBreakHyphen") {
            append("-");
        }
    }

    void end_element(std::string_view name) {
        // An end tag with no open paragraph is ignored rather than popping an empty stack.
        if (name == "p" && !open_.empty()) {
            open_.pop_back();
        } else if (name == "t") {
            in_text_ = false;
        } else if (name == "r") {
            in_run_ = false;
        }
    }

    void append(const char* text) {
        // Text outside every paragraph is dropped. The running total covers all paragraphs, so the
        // limit applies to the whole document's text and throws before the text is added.
        if (open_.empty()) {
            return;
        }
        const auto length = std::strlen(text);
        text_size_ += length;
        refuse_larger_than(path_, text_size_, max_document_text, "text");
        paragraphs_[open_.back()].append(text, length);
    }

    xmlTextReaderPtr reader_;
    const std::string& path_;
    std::vector<std::string> paragraphs_;
    // Paragraphs still open, innermost last: a text box's paragraphs sit inside another one.
    std::vector<std::size_t> open_;
    bool in_text_ = false;
    bool in_run_ = false;
    std::size_t text_size_ = 0;
    std::string xml_error_;
};

} // namespace

std::vector<std::string> docx_paragraphs(const std::string& path, std::size_t max_xml_bytes) {
    int open_error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &open_error));
    if (!archive) {
        // zip_open gives only an error code; wrapping it in a zip_error_t yields its message text.
        zip_error_t error;
        zip_error_init_with_code(&error, open_error);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error(path + ": not a readable Word document (ZIP archive): " + reason);
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive.get(), main_part, 0, &stat) != 0) {
        throw std::runtime_error(path + ": not a Word document: it has no " + main_part);
    }
    // A size the archive does not state is refused just like an oversized one.
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > max_xml_bytes) {
        throw std::runtime_error(path + ": refused: its " + main_part + " declares " +
                                 std::to_string(stat.size) + " bytes, more than " +
                                 megabytes(max_xml_bytes));
    }
    std::unique_ptr<zip_file_t, ZipCloser> entry(zip_fopen_index(archive.get(), stat.index, 0));
    if (!entry) {
        throw std::runtime_error(path + ": cannot read " + main_part + ": " +
                                 zip_strerror(archive.get()));
    }

    // Declared before reader so it outlives the reader that reads through its address; the same
    // max_xml_bytes bounds the inflated bytes as bounded the declared size.
    EntryStream stream{entry.get(), max_xml_bytes, 0, {}};
    std::unique_ptr<xmlTextReader, ReaderFreer> reader(
        xmlReaderForIO(&EntryStream::callback, nullptr, &stream, main_part, nullptr,
                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader) {
        throw std::runtime_error(path + ": cannot start reading " + main_part);
    }
    BodyReader body(reader.get(), path);
    // The handler gets body's address, so body must stay alive while run drives the reader.
    xmlTextReaderSetStructuredErrorHandler(reader.get(), &BodyReader::record_error, &body);
    return body.run(stream);
}

} // namespace varnelo
