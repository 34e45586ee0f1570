/*
 * Parses the fuzzer's bytes as SPARQL to find its form; only SyntaxError is caught, others escape.
 */
#include "Fuzz_Input.hpp"
#include "query/Sparql_Engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        varnelo::sparql::parse_form(varnelo::fuzz::as_text(data, size));
    } catch (const varnelo::sparql::SyntaxError&) {
    }
    return 0;
}
