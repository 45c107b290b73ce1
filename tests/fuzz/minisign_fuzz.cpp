// minisign key and signature texts from outside: the readers take the Base64 forms and the
// decoded file texts; whatever they accept is verified against a fixed message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/base64.h"
#include "support/minisign/public_key.h"
#include "support/minisign/signature_file.h"
#include "support/minisign/verify.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The input is a key file text and a signature file text separated by a NUL byte; without one
    // it is tried as both.
    const std::size_t split = input.find('\0');
    const std::string_view key_text = split == std::string_view::npos ? input : input.substr(0, split);
    const std::string_view signature_text = split == std::string_view::npos ? input : input.substr(split + 1);

    auto key = zuvo::minisign::parse_public_key_file(key_text);
    auto sig = zuvo::minisign::parse_signature_file(signature_text);
    (void)zuvo::minisign::parse_public_key(key_text);
    (void)zuvo::minisign::parse_signature(signature_text);
    (void)zuvo::minisign::parse_signature(zuvo::base64::encode(signature_text));
    if (key && sig) (void)zuvo::minisign::verify(*key, *sig, "package bytes");
    return 0;
}
