#pragma once
// Netstrings ("<decimal length>:<bytes>,"): a byte sequence of any content, self-delimiting, so
// texts that are not UTF-8 (program arguments, paths) pass between processes unchanged.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::text {

void append_netstring(std::string& out, std::string_view bytes);

// Reads netstrings one after another from a text.
class netstring_reader {
public:
    explicit netstring_reader(std::string_view text) : rest_(text) {}
    // The next one, or nothing when the text does not continue with a whole netstring.
    std::optional<std::string_view> next();
    bool at_end() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

}  // namespace zuvo::text
