#include "Fuzz_Input.hpp"
#include "documents/Document_Import.hpp"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto path = varnelo::fuzz::write_scratch(data, size, ".docx");
    try {
        varnelo::docx_paragraphs(path.string());
    } catch (const std::runtime_error&) {
    }
    return 0;
}
