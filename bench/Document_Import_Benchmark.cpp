// Document import over a real chapter (../shared/texts) repeated 1, 10 and 100 times: the RTF
// converter, a DOCX's paragraphs and the PDF page joining. Reading is linear; the largest size is
// close to the 10 MB a text box takes.

#include "Docx_Writer.hpp"
#include "Temp_Folder.hpp"
#include "documents/Document_Import.hpp"
#include "platform/Files.hpp"

#include <benchmark/benchmark.h>
#include <sstream>

namespace varnelo {
namespace {

// The chapter is read afresh on each call and its lines are appended `copies` times in order.
std::vector<std::string> paragraphs(int copies) {
    const auto chapter =
        read_file(std::string(VARNELO_SHARED) + "/texts/cell-biology-openstax-biology2e-ch4-cell-"
                                                "structure.txt");
    std::vector<std::string> lines;
    for (int i = 0; i < copies; ++i) {
        std::istringstream in(chapter);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Non-ASCII characters as \uN with a fallback, as office programs write them.
std::string as_rtf(const std::vector<std::string>& lines) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Times;}}\\uc1\\f0 ";
    for (const auto& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            if (c < 0x80) {
                // Backslash and braces are RTF control characters, so they are written with a
                // leading backslash.
                rtf += (c == '\\' || c == '{' || c == '}') ? std::string{'\\', line[i]}
                                                           : std::string{line[i]};
            } else if ((c & 0xE0) == 0xC0) {
                rtf += "\\u" + std::to_string(((c & 0x1F) << 6) | (line[++i] & 0x3F)) + "?";
            } else {
                // Longer UTF-8 sequences become a single "?" with their continuation bytes
                // skipped.
                rtf += "?";
                while (i + 1 < line.size() && (line[i + 1] & 0xC0) == 0x80) {
                    ++i;
                }
            }
        }
        rtf += "\\par\n";
    }
    return rtf + "}";
}

// Only &, < and > are escaped, which is enough for text inside w:t.
std::string xml_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string{c};
    }
    return out;
}

void rtf(benchmark::State& state) {
    const auto source = as_rtf(paragraphs(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(rtf_to_text(source));
    }
    // Throughput is counted in bytes of RTF source.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}

void docx(benchmark::State& state) {
    std::string body;
    for (const auto& line : paragraphs(static_cast<int>(state.range(0)))) {
        // Each line becomes one justified, bold paragraph whose spaces are preserved.
        body += "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t "
                "xml:space=\"preserve\">" +
                xml_escaped(line) + "</w:t></w:r></w:p>";
    }
    testing::TempFolder folder;
    const auto path = (folder / "chapter.docx").string();
    // The file is written once before the loop, so each iteration times only import_document
    // opening and reading it.
    testing::write_docx(path, body);
    for (auto _ : state) {
        benchmark::DoNotOptimize(import_document(path));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}

// Pages of about 3,000 characters with a line break every 80 and the odd double blank.
void pdf_pages(benchmark::State& state) {
    std::string text;
    for (const auto& line : paragraphs(static_cast<int>(state.range(0)))) {
        // Two spaces before each newline give the double blanks.
        text += line + "  \n";
    }
    std::vector<std::string> pages;
    // Pages of 3000 characters; the last one holds whatever is left and can be shorter.
    for (std::size_t at = 0; at < text.size(); at += 3000) {
        auto page = text.substr(at, 3000);
        for (std::size_t i = 80; i < page.size(); i += 80) {
            // Characters at 80, 160 and so on are overwritten, not inserted before, so the page
            // length stays the same and a word may be cut in two.
            page[i] = '\n';
        }
        pages.push_back(std::move(page));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(join_pdf_pages(pages));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Each benchmark runs on 1, 10 and 100 copies of the chapter.
BENCHMARK(rtf)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(docx)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(pdf_pages)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace varnelo

BENCHMARK_MAIN();
