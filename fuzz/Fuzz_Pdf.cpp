/*
 * Reads the bytes as a PDF through an in-memory file, then joins the page texts, swallowing
 * runtime errors.
 */
#include "Fuzz_Input.hpp"
#include "documents/Document_Import.hpp"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        varnelo::join_pdf_pages(varnelo::pdf_page_texts(varnelo::fuzz::memory_file(data, size)));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
