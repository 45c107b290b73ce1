#include "src/update/update_task.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "build_settings.h"
#include "src/update/install_update.h"
#include "src/update/update_module.h"
#include "src/update/updater_component.h"

namespace zuvo::update {

namespace {

std::optional<update_settings> assemble_settings(const fw::app_handle& app, std::filesystem::path& program_folder) {
    auto* updater = dynamic_cast<updater_component*>(app.find_component("updater"));
    if (!updater) return std::nullopt;
    update_settings settings = updater->section_settings();
    settings.current_arguments = app.arguments();
    settings.product_name = app.config().product_name;
    settings.current_version = app.config().version_text;
    settings.target = build::update_target;
    settings.arch = build::update_arch;
    settings.installer_kind = build::installer_kind;
    settings.loopback_trusted_pem = build::test_trust_cert;

    if (settings.endpoints.empty()) return std::nullopt;
    auto program = app.os().current_executable();
    if (!program || !program->has_parent_path()) return std::nullopt;
    program_folder = program->parent_path();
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
    // The installer runs now: end at once, with no exit event (the window state is not saved).
    environment.exit_process = [](int code) {
        std::fflush(nullptr);
        ::_exit(code);
    };
    return environment;
}

}  // namespace

void update_task(fw::app_handle app) {
    std::filesystem::path program_folder;
    auto settings = assemble_settings(app, program_folder);
    if (!settings) return;
    (void)run_update_module(program_folder, *settings, environment_of(app));
}

}  // namespace zuvo::update
