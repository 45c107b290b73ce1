#include "src/update/helper_messages.h"
#include "src/update/update_through_helper.h"

namespace zuvo::update {

namespace {

// The helper places its installer in a fresh folder directly inside the temporary folder; the
// program starts nothing from, and removes nothing, anywhere else.
bool placed_where_asked(const placed_installer& installer, const std::filesystem::path& temp_dir) {
    std::error_code ec;
    const auto temp = std::filesystem::absolute(temp_dir, ec).lexically_normal();
    if (ec) return false;
    const auto folder = installer.folder.lexically_normal();
    return folder.is_absolute() && folder.parent_path() == temp && folder.filename() != ".." && !installer.file.empty();
}

}  // namespace

void update_through_helper(fw::process_services& process, const update_settings& settings,
                           const install_environment& environment) {
    helper_attempt attempt{settings, environment.temp_dir, environment.systemroot};
    auto answer = process.run_helper(update_helper_file, encode_attempt(attempt), helper_answer_limit);
    if (!answer || answer->empty()) return;
    auto installer = decode_installer(*answer);
    if (!installer || !placed_where_asked(*installer, environment.temp_dir)) return;
    // Returns only when the installer could not be started; the failure is dropped.
    (void)start_installer(*installer, environment);
}

}  // namespace zuvo::update
