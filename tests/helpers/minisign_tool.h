#pragma once
// Keys and signatures made by the real minisign tool, for tests of the verifier.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "helpers/temp_folder.h"
#include "support/base64.h"

namespace zuvo::testing {

// The command line that runs minisign with `arguments`, no input and no output shown: on
// Windows the tool cross-built beside the libraries (ZUVO_MINISIGN_PROGRAM), through cmd.exe.
inline std::string tool_argument(const std::string& text) {
#if defined(_WIN32)
    return "\"" + text + "\"";
#else
    return shell_quote(text);
#endif
}

inline std::string minisign_command(const std::string& arguments) {
#if defined(_WIN32)
    const std::string program = std::filesystem::path(ZUVO_MINISIGN_PROGRAM).make_preferred().string();
    // cmd.exe takes the outer quotes off a command line that starts with one.
    return "\"" + tool_argument(program) + " " + arguments + " <NUL >NUL 2>&1\"";
#else
    return "minisign " + arguments + " </dev/null >/dev/null 2>&1";
#endif
}

struct minisign_key {
    std::filesystem::path public_file;
    std::filesystem::path secret_file;
    // The public key file's text, Base64-encoded, as the update settings carry it.
    std::string public_key_text;
};

// The tool built for Windows writes its files with CR LF line ends; the tests see the files as the
// release tools on Linux write them.
inline void use_lf_line_ends([[maybe_unused]] const std::filesystem::path& file) {
#if defined(_WIN32)
    std::string text = read_file(file);
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    write_file(file, text);
#endif
}

inline minisign_key make_minisign_key(const temp_folder& folder, const std::string& name) {
    minisign_key key{folder / (name + ".pub"), folder / (name + ".key"), {}};
    const std::string command = minisign_command("-G -f -W -p " + tool_argument(key.public_file.string()) + " -s " +
                                                 tool_argument(key.secret_file.string()));
    if (std::system(command.c_str()) != 0) throw std::runtime_error("minisign -G failed");
    use_lf_line_ends(key.public_file);
    key.public_key_text = base64::encode(read_file(key.public_file));
    return key;
}

// Signs `data` and returns the signature file's text, Base64-encoded as a manifest carries it.
// `legacy` makes the "Ed" form (signature over the data itself) instead of the prehashed "ED".
inline std::string minisign_sign(const temp_folder& folder, const minisign_key& key, const std::string& data,
                                 const std::string& trusted_comment, bool legacy = false) {
    static int serial = 0;
    const auto data_file = folder / ("data-" + std::to_string(++serial));
    const auto signature_file = folder / ("data-" + std::to_string(serial) + ".minisig");
    write_file(data_file, data);
    const std::string command = minisign_command(
        "-S " + std::string(legacy ? "-l " : "") + "-s " + tool_argument(key.secret_file.string()) + " -m " +
        tool_argument(data_file.string()) + " -x " + tool_argument(signature_file.string()) + " -t " +
        tool_argument(trusted_comment));
    if (std::system(command.c_str()) != 0) throw std::runtime_error("minisign -S failed");
    use_lf_line_ends(signature_file);
    return base64::encode(read_file(signature_file));
}

}  // namespace zuvo::testing
