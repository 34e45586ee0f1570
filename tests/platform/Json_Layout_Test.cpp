#include "platform/Json_Layout.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

TEST(JsonLayout, EscapesEveryNonAsciiCharacterAndReadsBack) {
    ordered_json value = ordered_json::object();
    // é (two bytes), – (three bytes), 𝔄 (four bytes: a surrogate pair)
    value["label"] = "caf\u00e9 \u2013 \U0001D504";
    value["empty"] = ordered_json::array();
    value["list"] = {"a"};
    const auto text = dump_dictionary_json(value);
    EXPECT_EQ(text, "{\n"
                    "    \"label\": \"caf\\u00e9 \\u2013 \\ud835\\udd04\",\n"
                    "    \"empty\": [],\n"
                    "    \"list\": [\n"
                    "        \"a\"\n"
                    "    ]\n"
                    "}");
    EXPECT_EQ(ordered_json::parse(text), value);
}

} // namespace
} // namespace varnelo
