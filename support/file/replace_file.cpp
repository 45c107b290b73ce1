/*
 * Replaces a file through a temporary one: write, fsync, close, rename, then fsync of the folder.
 * The order matters, because a rename ahead of the data could leave an empty file after a crash.
 * One result carries the first failure past the remaining steps to the clean-up. Leftovers of a
 * killed process are found separately, by the same name pattern.
 */
#include "support/file/replace_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace zuvo::files {
namespace {

// mkostemp's pattern: the six X become letters and digits.
constexpr std::string_view temporary_suffix = ".XXXXXX";

// For the target "state.json", "state.json.a1B2c3" matches, "state.json.bak" has the wrong length
// and "state.json.old-12" fails on its hyphen.
bool is_temporary_name_of(std::string_view name, std::string_view target_name) {
    if (name.size() != target_name.size() + temporary_suffix.size() || !name.starts_with(target_name)) return false;
    const std::string_view suffix = name.substr(target_name.size());
    if (suffix.front() != '.') return false;
    return std::all_of(suffix.begin() + 1, suffix.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Must be called straight after the failing call, since it reads errno.
error system_failure(const std::string& what) { return fail(what + ": " + std::strerror(errno)); }

result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return system_failure("write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Makes the rename itself durable. The new content is already in place when this runs, so a
// failure here is not worth reporting.
void sync_folder(const std::filesystem::path& folder) {
    // An empty path comes from a target that is a bare file name, which lies in the current
    // folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

result<void> replace_file_contents(const std::filesystem::path& target, std::string_view bytes) {
    if (target.filename().empty()) return fail("no file name in " + target.string());
    std::string temporary = (target.parent_path() / (target.filename().string() + std::string(temporary_suffix))).string();
    // The X are overwritten in place, so temporary holds the real name from here on. The file is
    // created with mode 0600, and the target has that mode after the rename.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return system_failure("cannot create a temporary file beside " + target.string());

    auto written = write_all(fd, bytes);
    if (written && ::fsync(fd) != 0) written = system_failure("fsync");
    // close() can report a delayed write error.
    if (::close(fd) != 0 && written) written = system_failure("close");
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) written = system_failure("rename");
    if (!written) {
        ::unlink(temporary.c_str());
        return written;
    }
    sync_folder(target.parent_path());
    return {};
}

}  // namespace zuvo::files

namespace zuvo::files {

// A temporary file still being written looks just like a leftover, so this must not overlap with a
// replacement of the same target. A listing error ends the search, and the count so far is
// returned.
std::size_t remove_leftover_temporaries(const std::filesystem::path& target) {
    const std::string target_name = target.filename().string();
    if (target_name.empty()) return 0;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_temporary_name_of(it->path().filename().string(), target_name)) continue;
        std::error_code kind;
        // symlink_status: a link is never followed, so only real leftovers go.
        if (!std::filesystem::is_regular_file(it->symlink_status(kind)) || kind) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace zuvo::files
