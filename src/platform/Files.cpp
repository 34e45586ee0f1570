#include "platform/Files.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelo {

namespace {

std::runtime_error file_error(const std::filesystem::path& path, std::string_view what) {
    return std::runtime_error(path.string() + ": " + std::string(what) + ": " +
                              std::strerror(errno));
}

} // namespace

// A replaced file keeps its permissions. Through a symbolic link the file it names is updated:
// renaming over the link would turn it into a copy and leave that file as it was.
void write_file_atomically(const std::filesystem::path& target, std::string_view content) {
    std::error_code no_link;
    auto file = std::filesystem::is_symlink(target, no_link)
                    ? std::filesystem::canonical(target, no_link)
                    : target;
    if (no_link) {
        file = target;
    }
    const auto folder = file.has_parent_path() ? file.parent_path() : ".";
    // literal + std::string&& makes GCC 12 report a bogus -Wrestrict at -O3 (GCC bug 105651),
    // so the right operand is a named string.
    const auto name = file.filename().string();
    std::string temp = (folder / ("." + name + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        throw file_error(target, "cannot create a temporary file beside it");
    }
    const auto fail = [&](std::string_view what) {
        const auto error = file_error(target, what);
        ::close(fd);
        ::unlink(temp.c_str());
        return error;
    };
    std::size_t written = 0;
    while (written < content.size()) {
        const auto n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw fail("cannot write");
        }
        written += static_cast<std::size_t>(n);
    }
    // mkstemp creates 0600: a file replaced keeps its permissions, a new one gets the usual.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(file.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        throw fail("cannot flush");
    }
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        throw file_error(target, "cannot close");
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const auto error = file_error(target, "cannot replace");
        ::unlink(temp.c_str());
        throw error;
    }
}

std::string read_file(const std::filesystem::path& path) {
    // A folder opens as a stream that reads as empty text.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        throw std::runtime_error(path.string() + ": is a folder, not a file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw file_error(path, "cannot open");
    }
    // Read into a string of the file's size: a growing stream buffer copied out at the end
    // would hold the text up to three times over, which counts for a file of a hundred megabytes.
    std::string text;
    if (const auto size = std::filesystem::file_size(path, ignored); !ignored) {
        text.reserve(size);
    }
    std::vector<char> chunk(std::size_t{1} << 16);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        throw file_error(path, "cannot read");
    }
    return text;
}

std::vector<std::string> list_folder(const std::filesystem::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        throw file_error(folder, "cannot list folder");
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        errno = error;
        throw file_error(folder, "cannot list folder");
    }
    return names;
}

} // namespace varnelo
