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

struct minisign_key {
    std::filesystem::path public_file;
    std::filesystem::path secret_file;
    // The public key file's text, Base64-encoded, as the update settings carry it.
    std::string public_key_text;
};

inline minisign_key make_minisign_key(const temp_folder& folder, const std::string& name) {
    minisign_key key{folder / (name + ".pub"), folder / (name + ".key"), {}};
    const std::string command = "minisign -G -f -W -p " + shell_quote(key.public_file.string()) + " -s " +
                                shell_quote(key.secret_file.string()) + " </dev/null >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("minisign -G failed");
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
    const std::string command = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
                                shell_quote(key.secret_file.string()) + " -m " + shell_quote(data_file.string()) +
                                " -x " + shell_quote(signature_file.string()) + " -t " + shell_quote(trusted_comment) +
                                " </dev/null >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("minisign -S failed");
    return base64::encode(read_file(signature_file));
}

}  // namespace zuvo::testing
