#include "platform/Regex.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

TEST(Regex, WordBoundariesAndClassesKnowUnicode) {
    const Regex word(R"(\bcell\b)", true);
    EXPECT_TRUE(word.contains("A Cell divides"));
    EXPECT_FALSE(word.contains("cellular"));
    EXPECT_FALSE(word.contains("\u00e9cell")); // é is a letter, so no boundary before "cell"
    EXPECT_EQ(Regex(R"(\w+)").find_all_text("na\u00efve caf\u00e9"),
              (std::vector<std::string>{"na\u00efve", "caf\u00e9"}));
}

TEST(Regex, LookBehindGroupsReplaceSplitAndWholeMatch) {
    const Regex after_dot(R"((?<=\. )([A-Z]\w*))");
    const auto m = after_dot.search("end. Next word");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->groups[1], "Next");
    EXPECT_EQ(Regex(R"(\s+)").replace_all("a  b\tc", " "), "a b c");
    EXPECT_EQ(Regex(",").split("a,b,,c"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_TRUE(Regex("cat|category").matches("category"));
    EXPECT_FALSE(Regex("cat").matches("cats"));
    EXPECT_THROW(Regex("(unclosed"), std::invalid_argument);
}

TEST(Regex, FindAllRefusesASubjectThatIsNotUtf8) {
    // Only the first search checks the subject, so a bad byte after every match is caught too.
    const std::string subject = "Aa Bb Cc \xff";
    EXPECT_THROW(Regex(R"(\w+)").find_all(subject), std::runtime_error);
}

TEST(Regex, EmptyMatchesAdvanceByWholeCharacters) {
    EXPECT_EQ(Regex("x*").find_all("\u00e9\u00e9").size(), 3u);
}

} // namespace
} // namespace varnelo
