#include "documents/Document_Import.hpp"
#include "documents/Size_Limit.hpp"
#include "platform/Files.hpp"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>
#include <stdexcept>
#include <string_view>

namespace varnelo {

namespace {

bool is_pdf_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// Poppler rebuilds a damaged cross-reference table with as many entries as the largest object
// number it finds, then searches that table from the start for many of the objects it reads: a
// 2 KB file naming object 2,200,000 kept it busy for 30 s, one naming 9,000,000 for minutes. An
// object takes bytes of its file, so a number past the file's size belongs to no real document.
void refuse_impossible_object_numbers(const std::string& path, std::string_view bytes) {
    for (auto at = bytes.find("obj"); at != std::string_view::npos;
         at = bytes.find("obj", at + 3)) {
        // Backwards over "NUMBER GENERATION obj".
        auto i = at;
        const auto skip = [&](auto keep) {
            const auto end = i;
            while (i > 0 && keep(bytes[i - 1])) {
                --i;
            }
            return end - i;
        };
        const auto is_digit = [](char c) {
            return c >= '0' && c <= '9';
        };
        if (skip(is_pdf_space) == 0 || skip(is_digit) == 0 || skip(is_pdf_space) == 0) {
            continue;
        }
        const auto digits_end = i;
        if (skip(is_digit) == 0) {
            continue;
        }
        const auto digits = bytes.substr(i, digits_end - i);
        std::uint64_t number = 0;
        const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (read.ec == std::errc::result_out_of_range || number > bytes.size()) {
            throw std::runtime_error(path + ": damaged PDF document: object number " +
                                     std::string(digits.substr(0, 24)) +
                                     " is larger than the file");
        }
    }
}

} // namespace

std::vector<std::string> pdf_page_texts(const std::string& path) {
    // Poppler only says "no document"; telling a missing file from a damaged one helps the user.
    if (!std::filesystem::is_regular_file(path)) {
        throw std::runtime_error(path + ": no such file");
    }
    refuse_impossible_object_numbers(path, read_file(path));
    // Poppler's own complaints about a file would come before, and besides, the one clear error
    // line a failure gets; a file it can repair is not worth a word.
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document) {
        throw std::runtime_error(path + ": damaged or not a PDF document");
    }
    if (document->is_locked()) {
        throw std::runtime_error(path + ": the PDF document is password-protected");
    }
    std::vector<std::string> pages;
    std::size_t total = 0;
    for (int i = 0; i < document->pages(); ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        if (!page) {
            throw std::runtime_error(path + ": damaged PDF document: page " +
                                     std::to_string(i + 1) + " cannot be read");
        }
        // Reading order: a two-column paper comes column by column, where the physical layout
        // would interleave the columns' lines.
        const auto utf8 =
            page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
        // Poppler ends each page with a form feed: a page separator, not part of the page's text.
        const auto length = !utf8.empty() && utf8.back() == '\f' ? utf8.size() - 1 : utf8.size();
        total += length;
        refuse_larger_than(path, total, max_document_text, "text");
        pages.emplace_back(utf8.data(), length);
    }
    return pages;
}

std::string join_pdf_pages(const std::vector<std::string>& pages) {
    std::string joined;
    bool first = true;
    for (const auto& page : pages) {
        std::size_t start = 0;
        while (start <= page.size()) {
            const auto end = std::min(page.find("  ", start), page.size());
            // The emptiness test comes before the line breaks go, so a piece of line breaks
            // alone still adds an empty entry.
            if (end > start) {
                if (!first) {
                    joined += ' ';
                }
                first = false;
                for (auto i = start; i < end; ++i) {
                    if (page[i] != '\n') {
                        joined += page[i];
                    }
                }
            }
            start = end + 2;
        }
    }
    return joined;
}

} // namespace varnelo
