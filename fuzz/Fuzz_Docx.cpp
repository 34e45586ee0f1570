/*
 * Writes the fuzzer's bytes to an in-memory file and reads its paragraphs as DOCX, swallowing
 * runtime errors.
 */
#include "Fuzz_Input.hpp"
#include "documents/Document_Import.hpp"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = varnelo::fuzz::memory_file(data, size);
    try {
        varnelo::docx_paragraphs(path);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
