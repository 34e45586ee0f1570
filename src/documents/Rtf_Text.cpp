#include "documents/Document_Import.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utf8proc.h>
#include <vector>

namespace varnelo {

namespace {

// Destinations whose content is never part of the visible text. Unknown destinations written by
// newer programs are marked with \* and are skipped through that.
bool skipped_destination(std::string_view word) {
    // Built once on first call; the views point at string literals, so they stay valid.
    static const std::unordered_set<std::string_view> words = {
        // tables and document properties
        "fonttbl", "colortbl", "stylesheet", "info", "listtable", "listoverridetable", "revtbl",
        "rsidtbl", "xmlnstbl", "filetbl", "pgdsctbl", "themedata", "colorschememapping",
        "datastore", "latentstyles", "generator", "userprops", "mmathPr", "private",
        // pictures, embedded objects' data and field codes
        "pict", "objdata", "fldinst",
        // page furniture
        "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
        "footnote"};
    return words.contains(word);
}

// Control words that stand for a character or a break.
const std::unordered_map<std::string_view, std::string_view>& special_words() {
    // Breaks of any kind become a newline and cell ends a tab; the others map to a single Unicode
    // character.
    static const std::unordered_map<std::string_view, std::string_view> words = {
        {"par", "\n"},         {"line", "\n"},          {"sect", "\n"},
        {"page", "\n"},        {"row", "\n"},           {"cell", "\t"},
        {"nestcell", "\t"},    {"tab", "\t"},           {"emdash", "\u2014"},
        {"endash", "\u2013"},  {"emspace", "\u2003"},   {"enspace", "\u2002"},
        {"qmspace", "\u2005"}, {"bullet", "\u2022"},    {"lquote", "\u2018"},
        {"rquote", "\u2019"},  {"ldblquote", "\u201c"}, {"rdblquote", "\u201d"}};
    return words;
}

// utf8proc_encode_char writes one to four bytes and returns how many, so four bytes suffice.
void append_utf8(std::string& out, char32_t cp) {
    utf8proc_uint8_t bytes[4];
    const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

// Decodes runs of \'hh bytes from the document's code page. A run is converted as a whole, so
// that the two bytes of a double-byte code page's character stay together.
class CodePage {
public:
    // Dropping the converter makes the next decode open one for the new name, so an unknown name
    // throws only once bytes need converting.
    void select(const std::string& name) {
        name_ = name;
        converter_.reset();
    }

    void decode(std::string_view bytes, std::string& out) {
        if (!converter_) {
            const iconv_t cd = ::iconv_open("UTF-8", name_.c_str());
            if (cd == reinterpret_cast<iconv_t>(-1)) {
                throw std::runtime_error("unsupported code page " + name_);
            }
            converter_.reset(cd);
        }
        // iconv takes a non-const input pointer, so the bytes are copied first. E2BIG only means
        // the 256-byte buffer filled; the loop appends what was converted and continues.
        std::string in(bytes);
        char* in_ptr = in.data();
        std::size_t in_left = in.size();
        std::array<char, 256> buffer;
        while (in_left > 0) {
            char* out_ptr = buffer.data();
            std::size_t out_left = buffer.size();
            const auto done = ::iconv(converter_.get(), &in_ptr, &in_left, &out_ptr, &out_left);
            out.append(buffer.data(), buffer.size() - out_left);
            // On any other failure one input byte becomes U+FFFD and is skipped, and the null call
            // resets the converter's shift state before conversion resumes at the next byte.
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
                // A byte the code page does not define, or half a double-byte character.
                append_utf8(out, U'\uFFFD');
                ++in_ptr;
                --in_left;
                ::iconv(converter_.get(), nullptr, nullptr, nullptr, nullptr);
            }
        }
    }

private:
    struct Closer {
        void operator()(iconv_t cd) const { ::iconv_close(cd); }
    };
    // Used until the document names a code page.
    std::string name_ = "CP1252";
    std::unique_ptr<std::remove_pointer_t<iconv_t>, Closer> converter_;
};

struct GroupState {
    bool skip = false;
    int fallback_length = 1; // \ucN
};

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (is_digit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Sequence length from the lead byte; a continuation or any byte below 0xC0 counts as one, so the
// reader always moves on. Example: 0xE2 gives 3.
std::size_t utf8_length(unsigned char lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

class RtfReader {
public:
    explicit RtfReader(std::string_view rtf) : rtf_(rtf) {}

    std::string run() {
        while (pos_ < rtf_.size()) {
            const char c = rtf_[pos_];
            if (c == '{') {
                // A brace ends a run of escaped bytes, so it is converted before the group state
                // changes; pending fallback never reaches past a brace.
                flush_bytes();
                stack_.push_back(group_);
                fallback_left_ = 0;
                ++pos_;
            } else if (c == '}') {
                flush_bytes();
                // A stray closing brace is tolerated, as readers of damaged files do.
                if (!stack_.empty()) {
                    group_ = stack_.back();
                    stack_.pop_back();
                }
                fallback_left_ = 0;
                ++pos_;
            } else if (c == '\\') {
                control();
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks only lay out the file; \par and its kin make the newlines.
                ++pos_;
            } else {
                // A whole UTF-8 sequence is taken at once, cut short at the end of input, so a
                // multibyte character counts as one fallback character.
                const auto length =
                    std::min(utf8_length(static_cast<unsigned char>(c)), rtf_.size() - pos_);
                character(rtf_.substr(pos_, length));
                pos_ += length;
            }
        }
        flush_bytes();
        return std::move(out_);
    }

private:
    // Fallback characters after \uN are consumed instead of written.
    bool consumed_as_fallback() {
        if (fallback_left_ > 0) {
            --fallback_left_;
            return true;
        }
        return false;
    }

    void character(std::string_view text) {
        if (consumed_as_fallback() || group_.skip) {
            return;
        }
        // Pending escaped bytes go out first so the output keeps document order.
        flush_bytes();
        out_ += text;
    }

    void flush_bytes() {
        if (!bytes_.empty()) {
            code_page_.decode(bytes_, out_);
            bytes_.clear();
        }
    }

    void control() {
        ++pos_;
        if (pos_ >= rtf_.size()) {
            return;
        }
        const char c = rtf_[pos_];
        // Letters start a control word; anything else is a one-character control symbol, stepped
        // over here.
        if (is_letter(c)) {
            control_word();
            return;
        }
        ++pos_;
        switch (c) {
        case '\'': {
            const int high = pos_ < rtf_.size() ? hex_value(rtf_[pos_]) : -1;
            const int low = pos_ + 1 < rtf_.size() ? hex_value(rtf_[pos_ + 1]) : -1;
            if (high < 0 || low < 0) {
                // The reported position is that of the backslash.
                throw std::runtime_error("bad \\' escape at byte " + std::to_string(pos_ - 2));
            }
            pos_ += 2;
            if (!consumed_as_fallback() && !group_.skip) {
                // Bytes are collected rather than decoded: \'e9 adds byte 0xE9, which CP1252 later
                // turns into é.
                bytes_ += static_cast<char>(high * 16 + low);
            }
            break;
        }
        case '*':
            // Marks the current group as skipped up to its closing brace, whatever control word
            // follows.
            group_.skip = true;
            break;
        case '~':
            character("\u00a0");
            break;
        case '_':
            character("\u2011");
            break;
        // A backslash before a raw line break stands for a paragraph break.
        case '\n':
        case '\r':
            character("\n");
            break;
        case '\\':
        case '{':
        case '}':
            character(std::string_view(&rtf_[pos_ - 1], 1));
            break;
        default: // \- optional hyphen, \| and \: index marks
            // These write nothing but still use up one fallback character.
            consumed_as_fallback();
            break;
        }
    }

    void control_word() {
        const auto start = pos_;
        while (pos_ < rtf_.size() && is_letter(rtf_[pos_])) {
            ++pos_;
        }
        const std::string_view word = rtf_.substr(start, pos_ - start);
        bool has_parameter = false;
        long parameter = 0;
        const bool negative = pos_ < rtf_.size() && rtf_[pos_] == '-';
        if (negative) {
            ++pos_;
        }
        while (pos_ < rtf_.size() && is_digit(rtf_[pos_])) {
            has_parameter = true;
            // Clamping keeps long digit runs from overflowing; every digit is still consumed.
            parameter = std::min(parameter * 10 + (rtf_[pos_] - '0'), 10'000'000L);
            ++pos_;
        }
        if (negative) {
            parameter = -parameter;
        }
        // One space after a control word is its delimiter, not text.
        if (pos_ < rtf_.size() && rtf_[pos_] == ' ') {
            ++pos_;
        }

        if (word == "bin") {
            // Raw binary data follows; it must never be read as RTF.
            pos_ = std::min(rtf_.size(), pos_ + static_cast<std::size_t>(std::max(parameter, 0L)));
            return;
        }
        if (word == "uc") {
            // Changes only the current group's count, which the matching brace restores; a
            // negative count becomes 0.
            group_.fallback_length = static_cast<int>(std::max(parameter, 0L));
            return;
        }
        if (word == "u" && has_parameter) {
            unicode(parameter < 0 ? parameter + 65536 : parameter);
            return;
        }
        if (consumed_as_fallback()) {
            return;
        }
        if (skipped_destination(word)) {
            group_.skip = true;
        } else if (word == "ansicpg" && has_parameter) {
            // Bytes already collected belong to the old code page, so they are converted before
            // switching.
            flush_bytes();
            code_page_.select("CP" + std::to_string(parameter));
        } else if (word == "mac") {
            code_page_.select("MACINTOSH");
        } else if (word == "pc") {
            code_page_.select("CP437");
        } else if (word == "pca") {
            code_page_.select("CP850");
        } else if (const auto special = special_words().find(word);
                   special != special_words().end()) {
            character(special->second);
        }
    }

    // \uN: a UTF-16 unit; a surrogate pair comes as two \u words.
    void unicode(long unit) {
        if (!group_.skip) {
            flush_bytes();
            if (unit >= 0xD800 && unit < 0xDC00) {
                high_surrogate_ = static_cast<char32_t>(unit);
            } else if (unit >= 0xDC00 && unit < 0xE000 && high_surrogate_ != 0) {
                append_utf8(out_, 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
                high_surrogate_ = 0;
            } else if (unit >= 0xDC00 && unit < 0xE000) {
                append_utf8(out_, U'\uFFFD');
            } else {
                append_utf8(out_, static_cast<char32_t>(unit));
            }
        }
        fallback_left_ = group_.fallback_length;
    }

    std::string_view rtf_;
    std::size_t pos_ = 0;
    std::string out_;
    // Escaped bytes awaiting conversion as one run.
    std::string bytes_;
    CodePage code_page_;
    GroupState group_;
    // Saved states of the enclosing groups, innermost last.
    std::vector<GroupState> stack_;
    int fallback_left_ = 0;
    // First half of a surrogate pair, 0 when none waits.
    char32_t high_surrogate_ = 0;
};

} // namespace

std::string rtf_to_text(std::string_view rtf) {
    // Input not starting with {\rtf is refused before any parsing.
    if (rtf.substr(0, 5) != "{\\rtf") {
        throw std::runtime_error("not an RTF document: it does not start with {\\rtf");
    }
    return RtfReader(rtf).run();
}

} // namespace varnelo
