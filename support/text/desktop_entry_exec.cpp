#include "support/text/desktop_entry_exec.h"

#include "support/text/utf8.h"

namespace zuvo::text {
namespace {

// The characters that make the Desktop Entry rules require quoting.
constexpr std::string_view reserved_characters = " \t\n\"'\\><~|&;$*?#()`";

bool escaped_inside_quotes(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

}  // namespace

result<std::string> desktop_exec_argument(std::string_view argument) {
    if (argument.find('\0') != std::string_view::npos) return fail("a desktop entry cannot hold a NUL byte");
    if (!is_valid_utf8(argument)) return fail("a desktop entry holds UTF-8 text only");
    // A plain argument stays unquoted: the generic xdg-open of desktops without an environment
    // of their own cannot start a quoted program.
    const bool quoted = argument.empty() || argument.find_first_of(reserved_characters) != std::string_view::npos;
    std::string out = quoted ? "\"" : "";
    for (const char c : argument) {
        if (quoted && escaped_inside_quotes(c)) out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    if (quoted) out += '"';
    return out;
}

}  // namespace zuvo::text
