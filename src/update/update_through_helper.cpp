#include "src/update/update_through_helper.h"

#include "src/update/helper_messages.h"
#include "src/update/update_log.h"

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
    if (!answer) {
        log_update_reason(std::string("the update helper ") + update_helper_file + " gave no answer: " + answer.message());
        return;
    }
    if (answer->empty()) return;  // nothing to install; the helper said why
    auto installer = decode_installer(*answer);
    if (!installer) {
        log_update_reason("the update helper's answer could not be read: " + installer.message());
        return;
    }
    if (!placed_where_asked(*installer, environment.temp_dir)) {
        log_update_reason("the update helper placed its installer outside a fresh folder of the temporary folder");
        return;
    }
    // Returns only when the installer could not be started.
    if (auto started = start_installer(*installer, environment); !started) {
        log_update_reason("the installer could not be started: " + started.message());
    }
}

}  // namespace zuvo::update
