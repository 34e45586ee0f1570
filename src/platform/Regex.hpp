#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// A PCRE2 pattern compiled once, in UTF mode with Unicode properties (so \w, \b and the case
// classes know every script). Build it once, e.g. as a function-local static, and reuse it:
// compiling is far dearer than matching.
class Regex {
public:
    struct Match {
        std::size_t begin = 0; // byte offsets into the subject
        std::size_t end = 0;
        // Captured groups, group 0 first; an unset group is std::nullopt.
        std::vector<std::optional<std::string>> groups;
    };

    explicit Regex(std::string_view pattern, bool caseless = false);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // First match at or after byte offset `start`.
    std::optional<Match> search(std::string_view subject, std::size_t start = 0) const;
    bool contains(std::string_view subject) const { return search(subject).has_value(); }
    // Whole-subject match.
    bool matches(std::string_view subject) const;
    // Every non-overlapping match, left to right.
    std::vector<Match> find_all(std::string_view subject) const;
    // The same matches handed over one at a time, for subjects with more of them than would fit
    // in memory at once.
    void for_each_match(std::string_view subject, const std::function<void(Match&)>& visit) const;
    // Texts of group 0 of every match.
    std::vector<std::string> find_all_text(std::string_view subject) const;
    // Replaces every match; `replacement` uses PCRE2 syntax ($1, ${name}).
    std::string replace_all(std::string_view subject, std::string_view replacement) const;
    // Splits at every match, like a regular-expression split without captured groups.
    std::vector<std::string> split(std::string_view subject) const;

    const std::string& pattern() const { return pattern_; }

private:
    std::optional<Match> run(std::string_view subject, std::size_t start,
                             std::uint32_t options) const;

    struct Impl;
    std::string pattern_;
    std::unique_ptr<Impl> impl_;
};

} // namespace varnelo
