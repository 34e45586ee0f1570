#include "Fuzz_Input.hpp"
#include "definitions/Definition_Extraction.hpp"

#include <stdexcept>

// Every source's extraction rules read the same page, as a hostile server could send it to any.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto html = varnelo::fuzz::as_text(data, size);
    try {
        varnelo::extract::wikipedia(html);
        varnelo::extract::merriam_webster(html);
        varnelo::extract::mesh(html);
        varnelo::extract::free_dictionary(html, false);
        varnelo::extract::free_dictionary(html, true);
        varnelo::extract::cambridge(html);
        varnelo::extract::wiktionary(html);
        varnelo::extract::wordnet(html);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
