/*
 * Hands the fuzzer's bytes as text to ontology conversion; a runtime_error is an accepted
 * rejection.
 */
#include "Fuzz_Input.hpp"
#include "resources/Base_Creation.hpp"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        varnelo::convert_ontology(varnelo::fuzz::as_text(data, size), "fuzz");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
