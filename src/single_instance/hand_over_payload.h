#pragma once
// The hand-over message's payload. Kind 1543 (the one sent): UTF-8 text, the working folder,
// then for each argument, program path first, a zero byte and the argument. Kind 1542 (accepted,
// never sent): the text up to the first zero byte, with "|" between the pieces.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/process_services.h"

namespace zuvo::app {

inline constexpr std::uint32_t payload_kind_zero_separated = 1543;
inline constexpr std::uint32_t payload_kind_bar_separated = 1542;
// The launcher's startup id or activation token as UTF-8 text, sent ahead of the arguments so
// that the running copy may take the focus; a copy that does not know the kind ignores it.
inline constexpr std::uint32_t payload_kind_activation_token = 1544;
inline constexpr std::size_t max_activation_token_bytes = 1024;

// The token of a payload of that kind; nothing when it is empty, too long, not UTF-8 or holds a
// control character (it becomes an X property or a protocol string).
std::optional<std::string> decode_activation_token(std::string_view payload);

// Bounds no real start comes near: a link is a few hundred bytes (a sign-in token included) and a
// start carries one or two; a path is at most 4 KiB. What goes beyond them is dropped, keeping the
// last arguments, since the last link handed over is the one the window shows: an argument longer
// than max_argument_bytes, the arguments before the last max_arguments (the program path stays),
// and those that would make the payload longer than max_hand_over_payload_bytes.
inline constexpr std::size_t max_argument_bytes = 64 * 1024;
inline constexpr std::size_t max_arguments = 256;  // program path included

struct hand_over {
    std::vector<std::string> arguments;  // program path first
    std::string working_folder;
};

// Bytes that are not valid UTF-8 become U+FFFD, so an argument never holds a zero byte. The
// payload keeps within the bounds above; a working folder beyond max_argument_bytes goes as empty.
std::string encode_hand_over_payload(std::string_view working_folder, const std::vector<std::string>& arguments);

// Nothing for a kind other than the two above. Arguments beyond the bounds are dropped as when
// sending, so a sender of another making fares the same.
std::optional<hand_over> decode_hand_over_payload(std::uint64_t kind, std::string_view payload);

}  // namespace zuvo::app
