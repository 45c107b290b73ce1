#pragma once
// The two messages between the program and its update helper: the attempt the program asks for
// (the update settings and the temporary folder), and the installer the helper placed for the
// program to start. Each is a sequence of netstrings in a fixed order, so that arguments and
// paths in any bytes pass unchanged.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "src/update/install_update.h"
#include "src/update/update_settings.h"
#include "support/result.h"

namespace zuvo::update {

inline constexpr const char* update_helper_file = "zuvo-desktop-update";
// The most the program reads of the helper's answer (one placed installer), and the most the
// helper reads of the attempt.
inline constexpr std::size_t helper_answer_limit = 64 * 1024;
inline constexpr std::size_t helper_request_limit = 1024 * 1024;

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
