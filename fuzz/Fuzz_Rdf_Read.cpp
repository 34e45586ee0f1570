#include "Fuzz_Input.hpp"
#include "query/Rdf_IO.hpp"

#include <stdexcept>

// The first byte picks the syntax, so one corpus serves both readers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto syntax = (data[0] & 1) ? varnelo::rdf::Syntax::Turtle : varnelo::rdf::Syntax::RdfXml;
    try {
        varnelo::rdf::parse_rdf_text(varnelo::fuzz::as_text(data + 1, size - 1), syntax,
                                     "http://example.org/fuzz");
    } catch (const varnelo::rdf::ParseError&) {
    }
    return 0;
}
