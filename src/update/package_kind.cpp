#include "src/update/package_kind.h"

namespace zuvo::update {

package_kind recognise_package(std::string_view bytes) {
    using namespace std::string_view_literals;
    // Local file header, empty archive (end of central directory) and spanned archive markers.
    if (bytes.starts_with("PK\x03\x04"sv) || bytes.starts_with("PK\x05\x06"sv) || bytes.starts_with("PK\x07\x08"sv) ||
        bytes.starts_with("PK00PK\x03\x04"sv)) {
        return package_kind::zip_archive;
    }
    if (bytes.starts_with("MZ"sv)) return package_kind::nsis_setup;
    // The compound-file signature MSI packages are stored in.
    if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv)) return package_kind::msi_package;
    return package_kind::unknown;
}

}  // namespace zuvo::update
