#include "src/update/work_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace zuvo::update {
namespace {

std::string system_error_text(const std::string& what, int code) { return what + ": " + std::strerror(code); }

}  // namespace

std::string draw_random_suffix() {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string suffix;
    for (std::size_t i = 0; i < work_folder_random_chars; ++i) suffix += alphabet[pick(generator)];
    return suffix;
}

result<std::filesystem::path> create_work_folder(const std::filesystem::path& temp_folder, std::string_view product_name,
                                                 std::string_view version,
                                                 const std::function<std::string()>& draw_suffix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::absolute(temp_folder, ec);
    if (ec) return fail("cannot resolve the temporary folder: " + ec.message());
    const std::string prefix = std::string(product_name) + "-" + std::string(version) + "-updater-";
    for (int draw = 0; draw < work_folder_max_draws; ++draw) {
        const std::filesystem::path candidate = base / (prefix + draw_suffix());
        if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
        if (errno != EEXIST) return fail(system_error_text("cannot create " + candidate.string(), errno));
    }
    return fail("too many temporary folders named " + prefix + "* exist in " + base.string());
}

result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    // Executable by the user: the installer is started from this file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) return fail(system_error_text("cannot create " + path.string(), errno));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return fail(system_error_text("cannot write " + path.string(), code));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return fail(system_error_text("cannot write " + path.string(), errno));
    return {};
}

}  // namespace zuvo::update
