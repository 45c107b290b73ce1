#pragma once
// Builds small zip archives in memory with libzip's writer, for tests of the extractor.
#include <zip.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuvo::testing {

struct zip_entry {
    std::string name;  // a name ending in '/' is a folder
    std::string content;
};

inline std::string build_zip(const std::vector<zip_entry>& entries) {
    zip_error_t failure;
    zip_error_init(&failure);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &failure);
    if (buffer == nullptr) throw std::runtime_error("zip_source_buffer_create");
    zip_source_keep(buffer);  // still needed after the archive is closed, to read the bytes back
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &failure);
    if (archive == nullptr) throw std::runtime_error("zip_open_from_source");

    std::vector<std::unique_ptr<std::string>> contents;  // the writer reads them at zip_close
    for (const auto& entry : entries) {
        if (!entry.name.empty() && entry.name.back() == '/') {
            if (zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error("zip_dir_add");
            continue;
        }
        contents.push_back(std::make_unique<std::string>(entry.content));
        zip_source_t* data = zip_source_buffer(archive, contents.back()->data(), contents.back()->size(), 0);
        if (data == nullptr || zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
            throw std::runtime_error(std::string("zip_file_add: ") + zip_strerror(archive));
        }
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close");

    if (zip_source_open(buffer) != 0) throw std::runtime_error("zip_source_open");
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&failure);
    return bytes;
}

}  // namespace zuvo::testing
