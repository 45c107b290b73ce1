#include "src/update/update_log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zuvo::update {

namespace {

bool is_scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

// Where a URL written in running text ends: at white space, a quote or an angle bracket.
bool ends_url(char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`';
}

// One URL: the scheme and "://" kept, the user info before the host dropped, the path kept, the
// query and fragment dropped.
std::string without_secrets_of_url(std::string_view url, std::size_t after_scheme) {
    std::string kept(url.substr(0, after_scheme));
    const std::string_view rest = url.substr(after_scheme);
    const std::size_t authority_end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authority_end);
    const std::size_t at = authority.rfind('@');
    kept += at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (authority_end != std::string_view::npos) {
        const std::string_view tail = rest.substr(authority_end);
        kept += tail.substr(0, tail.find_first_of("?#"));
    }
    return kept;
}

}  // namespace

bool log_names_update(std::string_view value) {
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find_first_of(", ", start), value.size());
        if (value.substr(start, end - start) == log_topic) return true;
        start = end + 1;
    }
    return false;
}

std::string without_url_secrets(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    std::size_t search = 0;
    while (true) {
        const std::size_t marker = text.find("://", search);
        if (marker == std::string_view::npos) break;
        std::size_t begin = marker;
        while (begin > copied && is_scheme_char(text[begin - 1])) --begin;
        std::size_t end = marker + 3;
        while (end < text.size() && !ends_url(text[end])) ++end;
        out.append(text.substr(copied, begin - copied));
        out += without_secrets_of_url(text.substr(begin, end - begin), marker + 3 - begin);
        copied = search = end;
    }
    out.append(text.substr(copied));
    return out;
}

std::string update_log_line(std::string_view reason) {
    std::string text = without_url_secrets(reason);
    if (text.size() > log_reason_limit) {
        std::size_t cut = log_reason_limit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;  // not inside a UTF-8 character
        text = text.substr(0, cut) + "...";
    }
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return std::string(log_prefix) + text + "\n";
}

void log_update_reason(std::string_view reason) noexcept {
    const char* value = std::getenv(log_variable);
    if (!value || !log_names_update(value)) return;
    try {
        const std::string line = update_log_line(reason);
        // One write for the line, so the helper's lines and the program's do not interleave.
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    } catch (...) {
        // A line that cannot be made (no memory) is left out; the attempt's end is not changed.
    }
}

}  // namespace zuvo::update
