#include "support/file/replace_file.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "support/file/temporary_name.h"

namespace zuvo::files {
namespace {

// UTF-8 names on every platform: a name the system code page cannot show is still compared.
bool is_temporary_name_of(std::u8string_view name, std::u8string_view target_name) {
    if (name.size() != target_name.size() + temporary_suffix_length || !name.starts_with(target_name)) return false;
    const std::u8string_view suffix = name.substr(target_name.size());
    if (suffix.front() != u8'.') return false;
    return std::all_of(suffix.begin() + 1, suffix.end(), [](char8_t c) {
        return c < 0x80 && std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
}

}  // namespace

std::size_t remove_leftover_temporaries(const std::filesystem::path& target) {
    const std::u8string target_name = target.filename().u8string();
    if (target_name.empty()) return 0;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_temporary_name_of(it->path().filename().u8string(), target_name)) continue;
        std::error_code kind;
        // symlink_status: a link is never followed, so only real leftovers go.
        if (!std::filesystem::is_regular_file(it->symlink_status(kind)) || kind) continue;
        std::error_code gone;
        if (std::filesystem::remove(it->path(), gone) && !gone) ++removed;
    }
    return removed;
}

}  // namespace zuvo::files
