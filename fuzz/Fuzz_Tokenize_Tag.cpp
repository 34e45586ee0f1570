/*
 * Splits the bytes into sentences, cuts each sentence into words and tags their parts of speech,
 * swallowing runtime errors from any stage.
 */
#include "Fuzz_Input.hpp"
#include "platform/nlp/Nlp.hpp"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        for (const auto& sentence :
             varnelo::nlp::sent_tokenize(varnelo::fuzz::as_text(data, size))) {
            varnelo::nlp::pos_tag(varnelo::nlp::word_tokenize(sentence));
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
