// Wraps a PCRE2 pattern compiled in UTF mode with Unicode properties, optionally caseless, and
// JIT-compiled where PCRE2 supports it. Every matching method goes through run, which creates its
// own match data for each call. run matches from a byte offset and copies the captured groups out
// as strings. for_each_match walks the subject match by match and feeds find_all, find_all_text
// and split. replace_all leaves the whole job to pcre2_substitute.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/Regex.hpp"

#include <pcre2.h>
#include <stdexcept>

namespace varnelo {

struct Regex::Impl {
    pcre2_code* code = nullptr;
    ~Impl() { pcre2_code_free(code); }
};

namespace {

std::string pcre2_message(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

struct MatchData {
    pcre2_match_data* data;
    explicit MatchData(const pcre2_code* code)
        : data(pcre2_match_data_create_from_pattern(code, nullptr)) {
        if (data == nullptr) {
            throw std::bad_alloc();
        }
    }
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
};

} // namespace

Regex::Regex(std::string_view pattern, bool caseless)
    : pattern_(pattern), impl_(std::make_unique<Impl>()) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (caseless) {
        options |= PCRE2_CASELESS;
    }
    impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                options, &error, &offset, nullptr);
    if (impl_->code == nullptr) {
        throw std::invalid_argument("bad regular expression '" + pattern_ + "' at offset " +
                                    std::to_string(offset) + ": " + pcre2_message(error));
    }
    // The result is not checked: pcre2_match uses the JIT code when that compile succeeded and the
    // interpreter otherwise.
    pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

std::optional<Regex::Match> Regex::search(std::string_view subject, std::size_t start) const {
    return run(subject, start, 0);
}

std::optional<Regex::Match> Regex::run(std::string_view subject, std::size_t start,
                                       uint32_t options) const {
    // A start equal to the subject's length is allowed, so an empty match at the very end can
    // still be found.
    if (start > subject.size()) {
        return std::nullopt;
    }
    MatchData md(impl_->code);
    const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), start, options, md.data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) {
        return std::nullopt;
    }
    if (rc < 0) {
        throw std::runtime_error("matching '" + pattern_ + "' failed: " + pcre2_message(rc));
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
    const uint32_t pairs = pcre2_get_ovector_count(md.data);
    Match m;
    m.begin = ov[0];
    m.end = ov[1];
    m.groups.reserve(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        // A group that took no part in the match has its offsets set to PCRE2_UNSET.
        if (ov[2 * i] == PCRE2_UNSET) {
            m.groups.emplace_back(std::nullopt);
        } else {
            m.groups.emplace_back(
                std::string(subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i])));
        }
    }
    return m;
}

bool Regex::matches(std::string_view subject) const {
    // The search is anchored at both ends, so the match must cover the whole subject, not just a
    // prefix.
    return run(subject, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED).has_value();
}

void Regex::for_each_match(std::string_view subject,
                           const std::function<void(Match&)>& visit) const {
    std::size_t pos = 0;
    // PCRE2 checks that the subject is UTF-8 from the start offset to its end on every call,
    // which made matching quadratic; the first call has checked it all.
    std::uint32_t options = 0;
    while (pos <= subject.size()) {
        auto m = run(subject, pos, options);
        options = PCRE2_NO_UTF_CHECK;
        if (!m) {
            break;
        }
        // Without this step, an empty match would be found again at the same offset forever.
        // Continuation bytes (10xxxxxx) are skipped so the next search starts on a character
        // boundary. An empty match at the end pushes pos past the end and stops the loop, so with
        // "x*" on "ab" the empty matches at 0, 1 and 2 are each visited once.
        if (m->end == m->begin) {
            // Step over one whole UTF-8 character after an empty match.
            std::size_t next = m->end + 1;
            while (next < subject.size() &&
                   (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) {
                ++next;
            }
            pos = next;
        } else {
            pos = m->end;
        }
        visit(*m);
    }
}

std::vector<Regex::Match> Regex::find_all(std::string_view subject) const {
    std::vector<Match> out;
    for_each_match(subject, [&out](Match& m) { out.push_back(std::move(m)); });
    return out;
}

std::vector<std::string> Regex::find_all_text(std::string_view subject) const {
    std::vector<std::string> out;
    for (auto& m : find_all(subject)) {
        // Group 0 is set for every match, so the dereference holds.
        out.push_back(std::move(*m.groups[0]));
    }
    return out;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
    // This is a first guess at the output size. If the buffer is too small, OVERFLOW_LENGTH makes
    // pcre2_substitute store the size it needs in length, and the loop resizes and runs again.
    std::string out(subject.size() * 2 + 64, '\0');
    for (;;) {
        PCRE2_SIZE length = out.size();
        const int rc = pcre2_substitute(
            impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
            PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr, nullptr,
            reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
            reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (rc == PCRE2_ERROR_NOMEMORY) {
            out.resize(length);
            continue;
        }
        if (rc < 0) {
            throw std::runtime_error("replacing '" + pattern_ + "' failed: " + pcre2_message(rc));
        }
        out.resize(length);
        return out;
    }
}

std::vector<std::string> Regex::split(std::string_view subject) const {
    std::vector<std::string> out;
    std::size_t last = 0;
    for (const auto& m : find_all(subject)) {
        // Empty matches at the start or end of the subject are not split points, so they add no
        // empty leading or trailing piece. For example, the empty pattern on "ab" gives "a" and
        // "b".
        if (m.end == m.begin && (m.begin == 0 || m.begin == subject.size())) {
            continue;
        }
        out.emplace_back(subject.substr(last, m.begin - last));
        last = m.end;
    }
    out.emplace_back(subject.substr(last));
    return out;
}

} // namespace varnelo
