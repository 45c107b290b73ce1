// Hand-over payloads as a second copy could send them. The first four bytes choose the kind
// (mostly one of the two known kinds), the rest is the payload. Every decoded text must be valid
// UTF-8, and a decoded zero-separated payload must encode and decode back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "src/single_instance/hand_over_payload.h"
#include "support/text/utf8.h"
#include "tests/fuzz/require.h"

using zuvo::fuzzing::require;

namespace {

// Six of eight kind values become one of the two known kinds; the rest stay as they are, so
// other kinds are tried too.
std::uint32_t kind_from(std::uint32_t raw) {
    if (raw % 8 < 3) return zuvo::app::payload_kind_zero_separated;
    if (raw % 8 < 6) return zuvo::app::payload_kind_bar_separated;
    return raw;
}

bool same(const zuvo::app::hand_over& a, const zuvo::app::hand_over& b) {
    return a.working_folder == b.working_folder && a.arguments == b.arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t raw = 0;
    std::memcpy(&raw, data, 4);
    const std::uint32_t kind = kind_from(raw);
    const std::string_view payload(reinterpret_cast<const char*>(data) + 4, size - 4);

    const auto decoded = zuvo::app::decode_hand_over_payload(kind, payload);
    const bool known = kind == zuvo::app::payload_kind_zero_separated || kind == zuvo::app::payload_kind_bar_separated;
    require(decoded.has_value() == known, "a payload kind was accepted or refused wrongly");
    if (!decoded) return 0;

    require(zuvo::text::is_valid_utf8(decoded->working_folder), "working folder is not valid UTF-8");
    for (const auto& argument : decoded->arguments) {
        require(zuvo::text::is_valid_utf8(argument), "argument is not valid UTF-8");
        require(argument.find('\0') == std::string::npos, "argument holds a zero byte");
    }

    // What the running copy reads is what a second copy sending the same would write.
    const std::string encoded = zuvo::app::encode_hand_over_payload(decoded->working_folder, decoded->arguments);
    const auto again = zuvo::app::decode_hand_over_payload(zuvo::app::payload_kind_zero_separated, encoded);
    require(again.has_value(), "an encoded payload does not decode");
    if (kind == zuvo::app::payload_kind_zero_separated) {
        require(same(*again, *decoded), "a zero-separated payload does not survive encoding");
        // Valid UTF-8 input is kept byte for byte.
        if (zuvo::text::is_valid_utf8(payload)) require(encoded == payload, "a valid payload changed in transit");
    } else {
        // Bar-separated pieces hold neither "|" nor zero bytes, so they travel unchanged too.
        require(same(*again, *decoded), "a bar-separated payload does not survive re-encoding");
    }
    return 0;
}
