/*
 * Turns a document file into plain UTF-8 text, picking a reader by the path's extension. Plain
 * text is read here with line ends normalised. RTF and DOCX go to their converters, PDF pages are
 * joined, and ".doc" files are routed by their first bytes. Size is checked twice: the file size
 * before reading plain text, and the text size after any conversion. An unknown extension yields
 * "", which passes both checks.
 */
#include "documents/Document_Import.hpp"

#include "documents/Size_Limit.hpp"
#include "platform/Files.hpp"
#include "platform/Text.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace varnelo {

namespace {

// The file as text: UTF-8, with Windows and old Mac line ends read as line breaks.
std::string read_text(const std::string& path, std::size_t limit) {
    std::error_code error;
    // When the size cannot be read, the early check is skipped and the later text-size check still
    // applies.
    const auto size = std::filesystem::file_size(path, error);
    if (!error) {
        refuse_larger_than(path, size, limit, "size");
    }
    const auto bytes = read_file(path);
    require_utf8(path + ": wrong encoding", bytes);
    std::string text;
    text.reserve(bytes.size());
    // A CR LF pair becomes one LF and a lone CR becomes LF: "a\r\nb\rc" gives "a\nb\nc".
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            text += bytes[i];
        } else if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') {
            text += '\n';
        }
    }
    return text;
}

std::string join_lines(const std::vector<std::string>& paragraphs) {
    std::string text;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) {
            text += '\n';
        }
        text += paragraphs[i];
    }
    return text;
}

std::string rtf_file_text(const std::string& path) {
    const auto source = read_text(path, max_document_markup);
    try {
        return rtf_to_text(source);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

std::string docx_file_text(const std::string& path) {
    return join_lines(docx_paragraphs(path));
}

// Word opens RTF and DOCX files saved under ".doc" as what they are, and users have many such
// files; antiword reads only the binary format, so those are told by their first bytes.
std::string word_file_text(const std::string& path) {
    // A file shorter than five bytes leaves zeros in the rest, so it matches neither signature and
    // goes to antiword.
    std::string start(5, '\0');
    std::ifstream file(path, std::ios::binary);
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    if (start == "{\\rtf") {
        return rtf_file_text(path);
    }
    // The ZIP local file header that a DOCX file starts with.
    if (start.starts_with("PK\x03\x04")) {
        return docx_file_text(path);
    }
    return doc_text(path);
}

} // namespace

std::string megabytes(std::size_t bytes) {
    // Integer division rounds down: 10 * 1024 * 1024 gives "10 MB" and 1.5 MB gives "1 MB".
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

void refuse_larger_than(const std::string& path, std::size_t size, std::size_t limit,
                        std::string_view what) {
    if (size > limit) {
        throw std::runtime_error(path + ": refused: its " + std::string(what) + " is larger than " +
                                 megabytes(limit));
    }
}

std::string document_extension(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string import_document(const std::string& path) {
    const auto extension = document_extension(path);
    std::string text;
    if (extension == ".txt") {
        text = read_text(path, max_document_text);
    } else if (extension == ".rtf") {
        text = rtf_file_text(path);
    } else if (extension == ".docx") {
        text = docx_file_text(path);
    } else if (extension == ".pdf") {
        text = join_pdf_pages(pdf_page_texts(path));
    } else if (extension == ".doc") {
        text = word_file_text(path);
    }
    // Applied to every format, after conversion, since converted text can exceed the limit even
    // when the file did not.
    refuse_larger_than(path, text.size(), max_document_text, "text");
    require_utf8(path + ": wrong encoding", text);
    return text;
}

} // namespace varnelo
