#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// Turning a document into the plain UTF-8 text the main window's text box receives. Every
// failure (unreadable, damaged, wrong encoding, too large, converter missing) throws with the
// file's path in the message; no partial text is ever returned.

// More text than this would leave the text box and every analysis unresponsive.
inline constexpr std::size_t max_document_text = 10 * 1024 * 1024;

// RTF source and a DOCX's main XML part are many times larger than their text (pictures, styles);
// past this much they are refused, whatever a ZIP entry declares, so that a crafted file cannot
// fill memory.
inline constexpr std::size_t max_document_markup = 256 * 1024 * 1024;

// Antiword gets this long for one document.
inline constexpr std::chrono::seconds doc_time_limit{30};

// The end of the file name from its last full stop on; "" for a name without one (and for the
// empty path of a cancelled dialog). Folder names never count: "/a.b/notes" has none.
std::string document_extension(std::string_view path);

// The text for the file by its extension, compared case-sensitively: ".txt", ".rtf", ".docx",
// ".pdf" and ".doc" (an RTF or DOCX file saved as ".doc" read as what it is); any other
// extension gives "".
std::string import_document(const std::string& path);

// RTF source to plain text: groups, control words, \uN with its \ucN fallback characters,
// \'hh bytes in the document's code page (\ansicpgN), \par and \line as line breaks; font,
// colour and style tables, document information, pictures, headers, footers and every \*
// destination are left out.
std::string rtf_to_text(std::string_view rtf);

// The texts of a DOCX body's paragraphs in document order, table cells included: runs' text,
// tabs and line breaks. Refuses a main part that declares or inflates to more than
// `max_xml_bytes`, or whose text passes max_document_text.
std::vector<std::string> docx_paragraphs(const std::string& path,
                                         std::size_t max_xml_bytes = max_document_markup);

// The extracted text of each page, in order.
std::vector<std::string> pdf_page_texts(const std::string& path);

// Each page split at every two consecutive blanks; the non-empty pieces, with their line breaks
// deleted, joined by single blanks across all pages.
std::string join_pdf_pages(const std::vector<std::string>& pages);

// The whole text of an old binary Word document, by the antiword program.
std::string doc_text(const std::string& path, std::chrono::seconds time_limit = doc_time_limit);

} // namespace varnelo
