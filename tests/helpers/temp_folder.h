#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// The one way unit tests and fuzzers make temporary folders, so that none is left behind.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "environment_variable.h"  // beside this file: the fuzzers include from another root

namespace zuvo::testing {

class temp_folder {
public:
    temp_folder() {
#if defined(_WIN32)
        std::random_device random;
        for (int draw = 0; draw < 100 && path_.empty(); ++draw) {
            auto folder = std::filesystem::temp_directory_path() / ("zuvo-test-" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(folder, ec)) path_ = folder;
        }
        if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "zuvo-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a folder like " + pattern);
        path_ = pattern;
#endif
    }
    ~temp_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Points TMPDIR at a fresh folder for as long as it lives, then puts it back and removes the
// folder. For code that makes temporary folders of its own where a test cannot remove them: in a
// death test's child, which ends without clean-up, or behind an application that failed to build.
class private_tmpdir {
public:
    private_tmpdir() {
        if (const char* previous = ::getenv(variable)) previous_ = previous;
        set_variable(folder_.path().string().c_str());
    }
    ~private_tmpdir() { set_variable(previous_ ? previous_->c_str() : nullptr); }
    private_tmpdir(const private_tmpdir&) = delete;
    private_tmpdir& operator=(const private_tmpdir&) = delete;

private:
#if defined(_WIN32)
    // The temporary folder of a Windows program (GetTempPath) comes from TMP.
    static constexpr const char* variable = "TMP";
#else
    static constexpr const char* variable = "TMPDIR";
#endif
    static void set_variable(const char* value) { set_environment_variable(variable, value); }
    temp_folder folder_;
    std::optional<std::string> previous_;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The file's bytes, or nothing when it cannot be opened.
inline std::optional<std::string> file_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Writes the file, making the folders it lies in first.
inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    write_file(file, bytes);
}

// Single-quotes a text for /bin/sh.
inline std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace zuvo::testing
