/*
 * Converts the fuzzer's bytes from RTF to plain text, swallowing any runtime_error the converter
 * throws.
 */
#include "Fuzz_Input.hpp"
#include "documents/Document_Import.hpp"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        varnelo::rtf_to_text(varnelo::fuzz::as_text(data, size));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
