// Update archives and their entry names. Whatever the archive holds, unpacking it must write
// only plain files and folders inside the folder given, and an entry name that is accepted must
// split into plain name components that are accepted again when joined.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "src/update/package_kind.h"
#include "src/update/zip_extract.h"
#include "tests/helpers/temp_folder.h"
#include "tests/fuzz/require.h"

using zuvo::fuzzing::require;

namespace {

// Removed with everything in it when the fuzzer ends.
const std::filesystem::path& scratch_root() {
    static const zuvo::testing::temp_folder root;
    return root.path();
}

void check_entry_name(std::string_view name) {
    const auto components = zuvo::update::safe_entry_components(name);
    if (!components) return;
    std::string joined;
    for (const auto& component : *components) {
        require(!component.empty() && component != "." && component != "..", "an accepted name leaves the folder");
        require(component.find_first_of("/\\:") == std::string::npos, "an accepted component holds a separator");
        if (!joined.empty()) joined += '/';
        joined += component;
    }
    if (joined.empty()) return;
    const auto again = zuvo::update::safe_entry_components(joined);
    require(again.ok() && *again == *components, "accepted components are not accepted again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check_entry_name(input.substr(0, input.find('\0')));
    if (zuvo::update::recognise_package(input) != zuvo::update::package_kind::zip_archive) return 0;

    // The folder holds one marker next to the unpacking folder; nothing may reach it.
    const std::filesystem::path folder = scratch_root() / "unpacked";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    // A small limit, so that inputs reach both sides of the declared-size check.
    constexpr std::size_t unpacked_limit_bytes = std::size_t{1} << 20;
    (void)zuvo::update::extract_archive(input, folder, unpacked_limit_bytes);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_root())) {
        const auto status = entry.symlink_status();
        require(std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status),
                "unpacking made something other than a file or folder");
        const auto relative = entry.path().lexically_relative(scratch_root());
        require(relative == "unpacked" || *relative.begin() == "unpacked", "unpacking wrote outside its folder");
    }
    return 0;
}
