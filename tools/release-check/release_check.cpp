// Tells whether the program would install a release, without installing anything: the same update
// check, download and signature verification as the program's silent update, with this build's
// settings and key, and the installer command line the program would start.
//
//   zuvo-release-check [--current-version VERSION] [--package FILE] MANIFEST [ARGUMENT...]
//
// MANIFEST is the https URL of a release manifest, or the path of a manifest file (its package URL
// is still fetched from the network, unless --package names a local file that stands for it, as
// before an upload). --current-version checks as a program of that version would (default: this
// build's own). The ARGUMENTs stand for the arguments the program was started with, which the
// installer is asked to start the new version with.
//
// A build shipped as a system package never installs an update itself: for it the check ends
// after the verification, with the package's kind, which must be the system's.
//
// Exit codes: 0 the program would install the release (a package build: the release is a
// verified package of the system's kind); 1 no update is offered; 2 the check failed (no valid
// manifest, this platform missing, ...); 3 the download or its verification failed; 4 the package
// holds nothing the program could start; 64 wrong usage.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "src/config/configuration.h"
#include "src/config/identity.h"
#include "src/update/check_for_update.h"
#include "src/update/download_update.h"
#include "src/update/install_update.h"
#include "src/update/program_settings.h"
#include "src/update/signed_version.h"
#include "src/update/updater_component.h"
#include "support/minisign/signature_file.h"
#include "tools/release-check/local_package_session.h"
#include "tools/release-check/manifest_file_session.h"

namespace {

using namespace zuvo;

enum exit_code : int {
    would_install = 0,
    no_update = 1,
    check_failed = 2,
    not_verified = 3,
    not_installable = 4,
    wrong_usage = 64,
};

bool is_url(const std::string& text) { return text.find("://") != std::string::npos; }

struct request {
    std::string manifest;
    std::vector<std::string> arguments;
    std::optional<std::string> current_version;
    std::optional<std::filesystem::path> package_file;
};

// A Debian binary package: an ar archive whose first member is "debian-binary".
bool is_debian_package(const std::string& bytes) {
    return bytes.starts_with("!<arch>\n") && bytes.compare(8, 13, "debian-binary") == 0;
}

// The update settings of the running program, with the one endpoint given on the command line.
result<update::update_settings> settings_for(const std::string& manifest, const std::vector<std::string>& arguments) {
    nlohmann::json section = config::builtin_sections().at("updater");
    const bool from_file = !is_url(manifest);
    // A URL goes through the configuration's own rules (https only); a file stands in for the
    // endpoint after them.
    if (!from_file) section["endpoints"] = nlohmann::json::array({manifest});
    auto settings = update::read_updater_section(&section);
    if (!settings) return settings.failure();
    if (from_file) settings->endpoints = {release_check::manifest_file_url(manifest)};
    std::vector<std::string> current_arguments = {std::string(config::package_name)};
    current_arguments.insert(current_arguments.end(), arguments.begin(), arguments.end());
    update::add_program_settings(*settings, std::move(current_arguments), std::string(config::product_name),
                                 std::string(config::version_text));
    settings->user_agent = update::updater_user_agent(update::updater_component::component_name, config::version_text);
    return settings;
}

struct planned_start {
    std::string file;
    std::string parameters;
};

// Runs the program's own installing steps up to the start of the installer, which is only noted:
// the refused start makes them remove the work folder again.
result<planned_start> plan_installer_start(const update::update_offer& offer, const std::string& package) {
    std::optional<planned_start> planned;
    update::install_environment environment;
    std::error_code ec;
    environment.temp_dir = std::filesystem::temp_directory_path(ec);
    if (ec) return fail("cannot name the temporary folder: " + ec.message());
    if (const char* root = std::getenv("SYSTEMROOT")) environment.systemroot = root;
    environment.launch_installer = [&planned](const std::string& file, const std::string& parameters) -> result<void> {
        planned = planned_start{file, parameters};
        return fail("the installer is not started by the release check");
    };
    auto installed = update::install_update(offer, package, environment);
    if (planned) return *planned;
    return installed.failure();
}

std::string trusted_comment_of(const std::string& signature_text) {
    auto signature = minisign::parse_signature(signature_text);
    return signature ? signature->trusted_comment : std::string();
}

int check_release(const request& asked) {
    const std::string& manifest = asked.manifest;
    auto settings = settings_for(manifest, asked.arguments);
    if (!settings) {
        std::printf("check failed: %s\n", settings.message().c_str());
        return check_failed;
    }
    if (asked.current_version) settings->current_version = *asked.current_version;
    const auto network =
        asked.package_file ? release_check::local_package_sessions(*asked.package_file) : update::https_sessions();
    const auto sessions = is_url(manifest) ? network : release_check::manifest_file_sessions(manifest, network);

    std::printf("current version: %s\n", settings->current_version.c_str());
    auto checked = update::check_for_update(*settings, sessions);
    if (!checked) {
        std::printf("check failed: %s\n", checked.message().c_str());
        return check_failed;
    }
    if (!*checked) {
        std::printf("no update: no release newer than %s is offered\n", settings->current_version.c_str());
        return no_update;
    }
    const update::update_offer& offer = **checked;
    std::printf("offered version: %s\n", offer.version.c_str());
    std::printf("platform entry: %s %s\n", offer.platform_key.c_str(), offer.package_url.c_str());

    auto package = update::download_update(offer, sessions);
    if (!package) {
        std::printf("download and verification failed: %s\n", package.message().c_str());
        std::printf("the program would not install %s\n", offer.version.c_str());
        return not_verified;
    }
    std::printf("package: %zu bytes\n", package->size());
    std::printf("signature: verified\n");
    const std::string trusted_comment = trusted_comment_of(offer.signature);
    if (update::signed_version_field(trusted_comment)) {
        std::printf("signed version: verified (trusted comment: %s)\n", trusted_comment.c_str());
    } else {
        std::printf("signed version: none (trusted comment: %s)\n", trusted_comment.c_str());
        std::printf("warning: the signature does not state the version it was signed for, so this package could "
                    "be offered again under any newer manifest version; sign it with a trusted comment holding "
                    "version:%s\n",
                    offer.version.c_str());
    }

    if (!build::self_update) {
        // Never an installer of another system: the package manager installs what is verified.
        if (!is_debian_package(*package)) {
            std::printf("installer not found: the package is not a Debian package\n");
            std::printf("the package manager would not install %s\n", offer.version.c_str());
            return not_installable;
        }
        std::printf("installer: the system's package manager (a %s build does not update itself)\n",
                    build::installer_kind);
        std::printf("the package manager would install %s\n", offer.version.c_str());
        return would_install;
    }

    auto start = plan_installer_start(offer, *package);
    if (!start) {
        std::printf("installer not found: %s\n", start.message().c_str());
        std::printf("the program would not install %s\n", offer.version.c_str());
        return not_installable;
    }
    std::printf("installer: %s\n", start->file.c_str());
    std::printf("parameters: %s\n", start->parameters.c_str());
    std::printf("the program would install %s\n", offer.version.c_str());
    return would_install;
}

}  // namespace

int main(int argc, char** argv) {
    request asked;
    int next = 1;
    for (; next + 1 < argc; next += 2) {
        const std::string option = argv[next];
        if (option == "--current-version") asked.current_version = argv[next + 1];
        else if (option == "--package") asked.package_file = argv[next + 1];
        else break;
    }
    if (next >= argc || std::string(argv[next]).starts_with("--")) {
        std::fprintf(stderr,
                     "usage: %s [--current-version VERSION] [--package FILE] MANIFEST_URL_OR_FILE [PROGRAM_ARGUMENT...]\n",
                     argv[0]);
        return wrong_usage;
    }
    asked.manifest = argv[next];
    asked.arguments.assign(argv + next + 1, argv + argc);
    try {
        return check_release(asked);
    } catch (const std::exception& failure) {
        std::printf("check failed: %s\n", failure.what());
    } catch (...) {
        std::printf("check failed: an unexpected error\n");
    }
    return check_failed;
}
