#pragma once
// What a downloaded update package is, told by its first bytes.
#include <string_view>

namespace zuvo::update {

enum class package_kind { zip_archive, nsis_setup, msi_package, unknown };

inline constexpr const char* invalid_package_message = "invalid updater binary format";

package_kind recognise_package(std::string_view bytes);

}  // namespace zuvo::update
