#include "resources/Base_Addition.hpp"

#include "platform/Files.hpp"
#include "platform/Process.hpp"
#include "platform/Text.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace varnelo {

namespace {

// A dangling link counts as taken: writing through it would land somewhere else.
bool taken(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Position in `path` of the "." that starts the extension of its last component, or npos.
std::size_t extension_start(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto name_start = slash == std::string_view::npos ? 0 : slash + 1;
    const auto first = path.find_first_not_of('.', name_start);
    const auto dot = path.rfind('.');
    if (first == std::string_view::npos || dot == std::string_view::npos || dot < first) {
        return std::string_view::npos;
    }
    return dot;
}

std::string file_name(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::runtime_error system_error(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// A fresh folder inside Knowledge_Bases, so that its content can be moved into place by a
// rename on the same file system; removed with everything in it when the upload ends.
class ScratchFolder {
public:
    ScratchFolder() {
        std::filesystem::create_directories(knowledge_bases_folder);
        std::string pattern = (knowledge_bases_folder / ".converting-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw system_error(knowledge_bases_folder.string() +
                               ": cannot create a temporary folder");
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The converter's own last words on standard error, which say what was wrong with the file.
std::string last_error_line(const std::string& err) {
    std::string line;
    for (const auto& candidate : split_at(err, '\n')) {
        if (auto trimmed = trim(candidate); !trimmed.empty()) {
            line = std::move(trimmed);
        }
    }
    // Outside text: no terminal escapes, and no screenful in a one-line message.
    std::erase_if(line, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    constexpr std::size_t longest = 300;
    if (line.size() <= longest) {
        return line;
    }
    std::size_t cut = longest;
    // Never in the middle of a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return line.substr(0, cut) + "...";
}

// Runs the program with an argument vector, never a shell, and waits at most `time_limit`.
void run_converter(const std::vector<std::string>& arguments, std::chrono::seconds time_limit) {
    const std::string& program = arguments.front();
    ProcessResult result;
    try {
        result = run_process(arguments, {}, time_limit);
    } catch (const std::system_error& e) {
        throw std::runtime_error("cannot run the Turtle converter " + program + ": " +
                                 e.code().message());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("the Turtle converter " + std::string(e.what()) + " on " +
                                 arguments.back());
    }
    if (!result.status.succeeded()) {
        const auto reason = last_error_line(result.err);
        throw std::runtime_error("the Turtle converter " + program + " failed on " +
                                 arguments.back() + " (" + result.status.describe() + ")" +
                                 (reason.empty() ? "" : ": " + reason));
    }
}

// A hard link fails when the target exists, so, unlike a rename, it never replaces a file.
void move_without_overwriting(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0) {
        throw system_error("cannot store " + to);
    }
    ::unlink(from.c_str());
}

} // namespace

std::string nextnonexistent(const std::string& f) {
    if (!taken(f)) {
        return f;
    }
    const auto dot = extension_start(f);
    const auto root = f.substr(0, dot);
    const auto extension = dot == std::string::npos ? std::string() : f.substr(dot);
    for (unsigned long i = 1;; ++i) {
        auto candidate = root + "_" + std::to_string(i) + extension;
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

bool is_turtle(std::string_view path) {
    return path.find(".ttl") != std::string_view::npos;
}

std::string upload_stem(std::string_view path) {
    const auto name = file_name(path);
    return name.substr(0, extension_start(name));
}

std::string store_upload(const std::string& chosen) {
    std::filesystem::create_directories(knowledge_bases_folder);
    const auto target = nextnonexistent((knowledge_bases_folder / upload_stem(chosen)).string());
    write_file_atomically(target, read_file(chosen));
    return target;
}

std::string store_turtle_upload(const std::string& chosen, const std::string& converter_command,
                                std::chrono::seconds time_limit) {
    const auto stem = upload_stem(chosen);
    const ScratchFolder scratch;
    run_converter({converter_command, "--from", "ttl", "--to", "xml", "-o", scratch.path(), chosen},
                  time_limit);
    const auto output = scratch.path() + "/" + stem + ".xml";
    if (!taken(output)) {
        throw std::runtime_error("the Turtle converter " + converter_command + " left no " + stem +
                                 ".xml for " + chosen);
    }
    const auto target =
        nextnonexistent(nextnonexistent((knowledge_bases_folder / stem).string()) + ".xml");
    move_without_overwriting(output, target);
    return target;
}

void empty_resource_folders() {
    std::string failures;
    for (const auto& folder : {knowledge_bases_folder, dictionaries_folder}) {
        if (!std::filesystem::is_directory(folder)) {
            continue;
        }
        for (const auto& name : list_folder(folder)) {
            // One file that cannot go must not keep the others.
            std::error_code error;
            const auto path = folder / name;
            if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
                std::filesystem::remove(path, error);
            }
            if (error) {
                failures += (failures.empty() ? "" : "; ") + path.string() + ": " + error.message();
            }
        }
    }
    if (!failures.empty()) {
        throw std::runtime_error("cannot delete " + failures);
    }
}

} // namespace varnelo
