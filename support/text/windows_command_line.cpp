/*
 * Scans the text once, building each argument character by character while a flag tracks whether a
 * double quote has opened a group. A group left open runs to the end of the text, and no input is
 * refused.
 */
#include "support/text/windows_command_line.h"

namespace zuvo::text {

std::vector<std::string> split_windows_command_line(std::string_view text) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const auto is_space = [](char c) { return c == ' ' || c == '\t'; };
    for (;;) {
        while (i < text.size() && is_space(text[i])) ++i;
        if (i >= text.size()) break;
        std::string argument;
        bool quoted = false;
        while (i < text.size() && (quoted || !is_space(text[i]))) {
            if (text[i] == '\\') {
                std::size_t backslashes = 0;
                while (i < text.size() && text[i] == '\\') ++backslashes, ++i;
                if (i < text.size() && text[i] == '"') {
                    // Four backslashes and a quote give two backslashes, and the quote is left for
                    // the next round to toggle grouping; five give two and a literal quote.
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument.push_back('"');
                        ++i;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (text[i] == '"') {
                // Grouping stays on after the pair: "a""b" gives a"b.
                if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                    argument.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument.push_back(text[i++]);
            }
        }
        // A bare "" also gets here, so an empty quoted argument is kept.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

}  // namespace zuvo::text
