#pragma once
// The command lines that hand an update to its installer: an NSIS setup program started
// directly, an MSI package through msiexec.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/update/update_settings.h"

namespace zuvo::update {

// One argument for an NSIS setup program's command line. Quoted when empty or holding a space,
// a tab or '/' (which would otherwise read as a switch); backslashes before a quote are escaped.
std::string quote_nsis_argument(std::string_view argument);

// One argument inside the LAUNCHAPPARGS property of an MSI command line, where a literal double
// quote is written as two pairs.
std::string quote_msi_property(std::string_view argument);

struct installer_request {
    install_mode mode = install_mode::passive;
    bool relaunch = true;
    std::vector<std::string> relaunch_arguments;   // the current arguments without the program path
    std::vector<std::string> installer_arguments;  // passed as they are
};

// The parameters for the NSIS setup program itself.
std::string nsis_parameters(const installer_request& request);

// The parameters for msiexec installing `msi_path`.
std::string msi_parameters(const std::string& msi_path, const installer_request& request);

// SYSTEMROOT followed by "\System32\msiexec.exe", or "msiexec.exe" when SYSTEMROOT is not set.
std::string msiexec_file(const std::optional<std::string>& systemroot);

}  // namespace zuvo::update
