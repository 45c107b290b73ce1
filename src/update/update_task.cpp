#include "src/update/update_task.h"

#include <cstdio>
#include <cstdlib>

#include "build_settings.h"
#include "src/update/install_update.h"
#include "src/update/program_settings.h"
#include "src/update/update_in_process.h"
#include "src/update/update_log.h"
#include "src/update/update_through_helper.h"
#include "src/update/updater_component.h"

namespace zuvo::update {

namespace {

std::optional<update_settings> assemble_settings(const fw::app_handle& app) {
    auto* updater = dynamic_cast<updater_component*>(app.find_component("updater"));
    if (!updater) {
        log_update_reason("no update check: the program has no updater");
        return std::nullopt;
    }
    update_settings settings = updater->section_settings();
    add_program_settings(settings, app.arguments(), app.config().product_name, app.config().version_text);

    if (settings.endpoints.empty()) {
        log_update_reason("no update check: no update endpoint is set");
        return std::nullopt;
    }
    auto program = app.os().current_executable();
    if (!program || !program->has_parent_path()) {
        log_update_reason("no update check: the program's own path is unknown");
        return std::nullopt;
    }
    return settings;
}

install_environment environment_of(const fw::app_handle& app) {
    install_environment environment;
    environment.temp_dir = app.os().temp_folder();
    if (const char* root = std::getenv("SYSTEMROOT")) environment.systemroot = root;
    environment.launch_installer = [app](const std::string& file, const std::string& parameters) {
        return app.os().launch_installer(file, parameters);
    };
    environment.pre_exit = [app] { app.cleanup_before_exit(); };
    environment.undo_pre_exit = [app] { app.undo_cleanup_before_exit(); };
    // The installer runs now: end at once, with no exit event (the window state is not saved).
    environment.exit_process = [app](int code) { app.process().end_process(code); };
    return environment;
}

void attempt_update(const fw::app_handle& app) {
    auto settings = assemble_settings(app);
    if (!settings) return;
#if defined(_WIN32)
    // One statically linked program file: a helper process would keep no library out of this one,
    // and would add a process start (and its scan by the system's malware protection).
    update_in_process(*settings, environment_of(app));
#else
    // The helper keeps libcurl, libsodium and libzip out of the window's process, and what an
    // update host sends is read there.
    update_through_helper(app.process(), *settings, environment_of(app));
#endif
}

}  // namespace

void update_task(fw::app_handle app, first_page_gate& first_page) {
    // A system package is updated by the package manager; the program asks no update host.
    if (!build::self_update) {
        log_update_reason("no update check: this build is updated by the system's package manager");
        return;
    }
    // No planner page after the bound (a planner that cannot be reached): the check goes ahead.
    (void)first_page.wait(first_page_wait_bound);
    // Nothing an update host sends may end the program: whatever escapes the attempt (an
    // allocation that failed, say) ends the attempt only, like any other failure.
    try {
        attempt_update(app);
    } catch (...) {
        log_update_reason("the update attempt ended on an unexpected failure");
        // A clean-up run just before the failure is taken back, so the program goes on as before.
        try {
            app.undo_cleanup_before_exit();
        } catch (...) {
        }
    }
}

}  // namespace zuvo::update
