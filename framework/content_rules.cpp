#include "framework/content_rules.h"

#include <cctype>

namespace zuvo::fw {

bool may_show_dialog(bool top_page_served, const std::optional<dialog_announcement>& announced,
                     script_dialog_kind kind, std::string_view message) {
    if (!top_page_served || !announced || announced->kind != kind) return false;
    if (kind == script_dialog_kind::print) return announced->user_gesture;
    // The engine asks whether to leave in words of its own, not the page's.
    if (kind == script_dialog_kind::before_unload) return true;
    return announced->message == message;
}

bool may_answer_challenge(bool for_proxy, bool challenger_served, bool top_page_served) {
    return for_proxy || (challenger_served && top_page_served);
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

// The length of the longest prefix of `text` within `limit` bytes that ends between two UTF-8
// sequences.
std::size_t utf8_prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

// Splits at the last dot that is not the first character: "a.tar.gz" -> "a.tar", ".gz".
std::pair<std::string_view, std::string_view> stem_and_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

bool is_attachment_disposition(std::string_view header) {
    std::size_t begin = 0;
    while (begin < header.size() && is_space(header[begin])) ++begin;
    std::size_t end = begin;
    while (end < header.size() && header[end] != ';' && !is_space(header[end])) ++end;
    const std::string_view type = header.substr(begin, end - begin);
    constexpr std::string_view attachment = "attachment";
    if (type.size() != attachment.size()) return false;
    for (std::size_t i = 0; i < type.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(type[i])) != attachment[i]) return false;
    return true;
}

std::string download_file_name(std::string_view suggested) {
    // A server may suggest a path; only its last segment is a name.
    if (const auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
        suggested = suggested.substr(slash + 1);
    std::string name;
    for (const char c : suggested) {
        const auto byte = static_cast<unsigned char>(c);
        name.push_back(byte < 0x20 || byte == 0x7F ? '_' : c);
    }
    std::size_t begin = 0;
    while (begin < name.size() && (name[begin] == '.' || is_space(name[begin]))) ++begin;
    std::size_t end = name.size();
    while (end > begin && is_space(name[end - 1])) --end;
    name = name.substr(begin, end - begin);
    if (name.empty()) return "download";
    if (name.size() <= max_name_bytes) return name;
    auto [stem, extension] = stem_and_extension(name);
    // A long extension is no extension worth keeping whole.
    if (extension.size() > 16) extension = {};
    const std::string kept_stem(stem.substr(0, utf8_prefix(stem, max_name_bytes - extension.size())));
    return kept_stem + std::string(extension);
}

result<std::string> first_free_name(std::string_view name, const std::function<bool(const std::string&)>& taken,
                                    int max_attempts) {
    std::string candidate(name);
    if (!taken(candidate)) return candidate;
    const auto [stem, extension] = stem_and_extension(name);
    for (int n = 1; n <= max_attempts; ++n) {
        candidate = std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
        if (!taken(candidate)) return candidate;
    }
    return fail("no free name for " + std::string(name));
}

}  // namespace zuvo::fw
