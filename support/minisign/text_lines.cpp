/*
 * Does the first steps shared by the key and signature readers: decoding the outer Base64 into
 * UTF-8 text, then cutting that text into lines.
 */
#include "support/minisign/text_lines.h"

#include "support/base64.h"
#include "support/text/utf8.h"

namespace zuvo::minisign {

// The returned views point into `text`, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // With <=, a final line feed yields one more, empty line: "a\n" gives "a" and "", and empty
    // text gives one empty line.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

result<std::string> decode_file_text(std::string_view encoded_file, std::string_view what) {
    auto file_text = base64::decode(encoded_file);
    if (!file_text) return file_text.failure();
    if (!text::is_valid_utf8(*file_text)) return fail("the decoded " + std::string(what) + " is not valid UTF-8 text");
    return file_text;
}

}  // namespace zuvo::minisign
