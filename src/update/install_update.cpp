/*
 * Turns a downloaded package into an installer on disk and a command that starts it. The package's
 * first bytes choose between unpacking an archive and writing a single file; the path that results
 * then decides whether the command runs msiexec or the file itself. A guard owns the work folder
 * until the command is complete, and after that the folder belongs to whoever holds the placed
 * installer.
 */
#include "src/update/install_update.h"

#include "src/update/installer_command.h"
#include "src/update/package_kind.h"
#include "src/update/work_folder.h"
#include "src/update/zip_extract.h"

namespace zuvo::update {
namespace {

// Removes the work folder when a later step fails.
class work_folder_guard {
public:
    explicit work_folder_guard(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~work_folder_guard() {
        if (!keep_) {
            std::error_code ignored;
            // The error_code form reports a failed removal through its argument instead of
            // throwing, which a destructor must not do.
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    void keep() { keep_ = true; }

private:
    std::filesystem::path folder_;
    bool keep_ = false;
};

result<std::filesystem::path> write_installer(package_kind kind, std::string_view package,
                                              const std::filesystem::path& folder, const std::string& file_stem,
                                              std::size_t max_unpacked_bytes) {
    // An archive names its own files, so the installer is searched for after extraction and
    // `file_stem` goes unused. Otherwise the stem gets the extension of its kind:
    // "App-1.2.0-installer" becomes "App-1.2.0-installer.msi" for an MSI package.
    if (kind == package_kind::zip_archive) {
        if (auto extracted = extract_archive(package, folder, max_unpacked_bytes); !extracted) return extracted.failure();
        return find_installer(folder);
    }
    const std::filesystem::path file = folder / (file_stem + (kind == package_kind::msi_package ? ".msi" : ".exe"));
    if (auto written = write_new_file(file, package); !written) return written.failure();
    return file;
}

}  // namespace

result<placed_installer> place_installer(const update_offer& offer, std::string_view package,
                                         const install_environment& environment) {
    const update_settings& settings = offer.settings;
    const package_kind kind = recognise_package(package);
    // Checked before the folder is created, so unrecognised bytes leave nothing on disk.
    if (kind == package_kind::unknown) return fail(invalid_package_message);

    auto folder = create_work_folder(environment.temp_dir, settings.product_name, offer.version);
    if (!folder) return folder.failure();
    work_folder_guard guard(*folder);

    auto installer = write_installer(kind, package, *folder, settings.product_name + "-" + offer.version + "-installer",
                                     settings.package_max_bytes);
    if (!installer) return installer.failure();

    installer_request request;
    request.mode = settings.mode;
    request.relaunch = settings.relaunch;
    // The first argument is the program path and is dropped. The size check also keeps `begin() +
    // 1` valid when the list is empty.
    if (settings.current_arguments.size() > 1) {
        request.relaunch_arguments.assign(settings.current_arguments.begin() + 1, settings.current_arguments.end());
    }
    request.installer_arguments = settings.installer_arguments;

    // The file's extension decides, not `kind`: an archive's kind does not tell which sort of
    // installer was inside. For an MSI the program started is msiexec, and the package path moves
    // into the parameters.
    const bool is_msi = installer->extension() == ".msi";
    placed_installer placed;
    placed.folder = *folder;
    placed.file = is_msi ? msiexec_file(environment.systemroot) : installer->string();
    placed.parameters = is_msi ? msi_parameters(installer->string(), request) : nsis_parameters(request);
    // Comes after the last step that can fail; called earlier, it would leave the folder behind on
    // a later failure.
    guard.keep();
    return placed;
}

result<void> install_update(const update_offer& offer, std::string_view package, const install_environment& environment) {
    auto placed = place_installer(offer, package, environment);
    if (!placed) return placed.failure();
    return start_installer(*placed, environment);
}

}  // namespace zuvo::update
