// Base64 texts from outside (minisign keys and signatures, the update key setting). Decoding is
// strict, so a text that decodes is exactly the encoding of what it decodes to; and any bytes
// encode to a text that decodes back to them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/base64.h"
#include "tests/fuzz/require.h"

using zuvo::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const auto decoded = zuvo::base64::decode(input)) {
        require(zuvo::base64::encode(*decoded) == input, "a decodable text is not the encoding of its bytes");
    }

    const std::string encoded = zuvo::base64::encode(input);
    require(encoded.size() == (size + 2) / 3 * 4, "an encoding has the wrong length");
    const auto back = zuvo::base64::decode(encoded);
    require(back.ok() && *back == input, "an encoding does not decode to its bytes");
    return 0;
}
