#pragma once
// The two messages between the program and its update helper: the attempt the program asks for
// (the update settings and the temporary folder), and the installer the helper placed for the
// program to start. Each is a sequence of netstrings in a fixed order, so that arguments and
// paths in any bytes pass unchanged.
#include <filesystem>
#include <string>
#include <string_view>

#include "src/update/install_update.h"
#include "src/update/update_settings.h"
#include "support/result.h"

namespace zuvo::update {

struct helper_attempt {
    update_settings settings;
    std::filesystem::path temp_dir;
    std::optional<std::string> systemroot;
};

std::string encode_attempt(const helper_attempt& attempt);
result<helper_attempt> decode_attempt(std::string_view text);

std::string encode_installer(const placed_installer& installer);
result<placed_installer> decode_installer(std::string_view text);

}  // namespace zuvo::update
