/*
 * Parses the fuzzer's bytes as a resource dictionary named fuzz.json; a runtime_error counts as a
 * rejected input.
 */
#include "Fuzz_Input.hpp"
#include "resources/Resource_Dictionary.hpp"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        varnelo::parse_resource_dictionary(varnelo::fuzz::as_text(data, size), "fuzz.json");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
