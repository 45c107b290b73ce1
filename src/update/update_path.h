#pragma once
// The network and package half of the update attempt: check, download and verify, install.
// It alone needs libcurl, libsodium and libzip, so it is built into a module of its own that the
// update task loads on its worker; the UI process starts without those libraries.
#include "src/update/install_update.h"
#include "src/update/update_settings.h"

namespace zuvo::update {

// Every failure is dropped; returns only when no installer was started.
void run_update_path(const update_settings& settings, const install_environment& environment);

// The module beside the program, and its entry point: void zuvo_update_main(const update_settings&,
// const install_environment&).
inline constexpr const char* update_module_file = "libzuvo-desktop-update.so";
inline constexpr const char* update_entry_symbol = "zuvo_update_main";

}  // namespace zuvo::update
