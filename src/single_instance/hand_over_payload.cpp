/*
 * Packs a second start's working folder and arguments into one byte string, and unpacks it in the
 * running copy. Both directions turn the text into valid UTF-8 first and then trim through
 * `within_bounds`, so sizes are measured on the converted text, which can be longer than the
 * input. The activation token travels as a separate payload and is rejected whole rather than
 * repaired.
 */
#include "src/single_instance/hand_over_payload.h"

#include <algorithm>

#include "support/text/utf8.h"

namespace zuvo::app {

namespace {

// The arguments that stay: the program path, then the last ones that fit, in their order. Each
// costs its bytes and a separator.
std::vector<std::string> within_bounds(std::vector<std::string> arguments, std::size_t budget_bytes) {
    if (arguments.empty()) return arguments;
    std::vector<std::string> kept;
    // Each accepted argument shrinks the shared budget, so the order of calls decides who gets the
    // space. The size test comes before the subtraction, which therefore cannot wrap below zero.
    const auto fits = [&](const std::string& argument) {
        if (argument.size() > max_argument_bytes || argument.size() + 1 > budget_bytes) return false;
        budget_bytes -= argument.size() + 1;
        return true;
    };
    // The program path is charged first, so later arguments cannot crowd it out.
    const bool path_kept = fits(arguments.front());
    // Runs from the last argument down to index 1 and leaves one place for the path: of 300
    // entries, at most the last 255 stay beside it. One that does not fit is skipped, and an
    // earlier, shorter one may still be kept.
    for (std::size_t i = arguments.size(); i-- > 1 && kept.size() + 1 < max_arguments;)
        if (fits(arguments[i])) kept.push_back(std::move(arguments[i]));
    // A path that did not fit leaves an empty string, because readers take the entry at index 0
    // for the path and would otherwise lose a link. It is pushed last since the list is reversed
    // on return.
    kept.push_back(path_kept ? std::move(arguments.front()) : std::string());
    return {kept.rbegin(), kept.rend()};
}

}  // namespace

std::string encode_hand_over_payload(std::string_view working_folder, const std::vector<std::string>& arguments) {
    std::string payload = text::to_valid_utf8(working_folder);
    if (payload.size() > max_argument_bytes) payload.clear();
    std::vector<std::string> valid;
    valid.reserve(arguments.size());
    for (const auto& argument : arguments) valid.push_back(text::to_valid_utf8(argument));
    for (const auto& argument : within_bounds(std::move(valid), fw::max_hand_over_payload_bytes - payload.size())) {
        payload.push_back('\0');
        payload += argument;
    }
    return payload;
}

std::optional<std::string> decode_activation_token(std::string_view payload) {
    if (payload.empty() || payload.size() > max_activation_token_bytes) return std::nullopt;
    // Conversion changes text that is not valid UTF-8, so a difference means the token was
    // malformed.
    if (text::to_valid_utf8(payload) != payload) return std::nullopt;
    for (const char c : payload)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    return std::string(payload);
}

std::optional<hand_over> decode_hand_over_payload(std::uint64_t kind, std::string_view payload) {
    char separator = '\0';
    if (kind == payload_kind_bar_separated) {
        payload = payload.substr(0, payload.find('\0'));
        separator = '|';
    } else if (kind != payload_kind_zero_separated) {
        return std::nullopt;
    }
    const std::string text = text::to_valid_utf8(payload);
    hand_over decoded;
    std::size_t end = text.find(separator);
    decoded.working_folder = text.substr(0, end);
    // With "|" as separator, "w|p|a" gives folder "w" and arguments "p" and "a"; "w" alone gives
    // no arguments, and "w|" gives one empty argument.
    while (end != std::string::npos) {
        const std::size_t start = end + 1;
        end = text.find(separator, start);
        decoded.arguments.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    if (decoded.working_folder.size() > max_argument_bytes) decoded.working_folder.clear();
    decoded.arguments = within_bounds(std::move(decoded.arguments), fw::max_hand_over_payload_bytes);
    return decoded;
}

}  // namespace zuvo::app
