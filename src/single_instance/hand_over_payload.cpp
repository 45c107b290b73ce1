#include "src/single_instance/hand_over_payload.h"

#include "support/text/utf8.h"

namespace zuvo::app {

std::string encode_hand_over_payload(std::string_view working_folder, const std::vector<std::string>& arguments) {
    std::string payload = text::to_valid_utf8(working_folder);
    for (const auto& argument : arguments) {
        payload.push_back('\0');
        payload += text::to_valid_utf8(argument);
    }
    return payload;
}

std::optional<std::string> decode_activation_token(std::string_view payload) {
    if (payload.empty() || payload.size() > max_activation_token_bytes) return std::nullopt;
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
    while (end != std::string::npos) {
        const std::size_t start = end + 1;
        end = text.find(separator, start);
        decoded.arguments.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    return decoded;
}

}  // namespace zuvo::app
