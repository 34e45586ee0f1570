#include "Fuzz_Input.hpp"
#include "platform/Csv.hpp"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto rows = varnelo::parse_csv(varnelo::fuzz::as_text(data, size), "fuzz.csv");
        // Whatever was read must write back without failing.
        varnelo::format_csv(rows);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
