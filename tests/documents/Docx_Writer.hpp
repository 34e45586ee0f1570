#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <zip.h>

namespace varnelo::testing {

// The WordprocessingML namespaces a body needs, around `inner`.
inline std::string word_body(const std::string& inner) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
           R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><w:body>)" +
           inner + "</w:body></w:document>";
}

// A ZIP archive holding one entry: enough of a DOCX for a reader that wants its main part.
inline void write_zip(const std::filesystem::path& path, const std::string& entry,
                      const std::string& content) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (source == nullptr || zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE) < 0 ||
        zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string());
    }
}

inline void write_docx(const std::filesystem::path& path, const std::string& inner) {
    write_zip(path, "word/document.xml", word_body(inner));
}

} // namespace varnelo::testing
