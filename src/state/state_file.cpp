#include "src/state/state_file.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "support/file/link_target.h"
#include "support/file/replace_file.h"
#include "support/file/small_file.h"
#include "support/json/strict_json.h"
#include "support/text/utf8.h"

namespace zuvo::state {
namespace {

using nlohmann::json;

// A JSON integer as a signed 64-bit value; floating numbers (even 800.0) are not integers here.
std::optional<std::int64_t> integer_of(const json& value) {
    // Unsigned values are tested first because is_number_integer is true for them as well.
    // 9223372036854775807 still fits; one more would not, and gives no value.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

// The pointer refers into the record and is valid only as long as the record is; null means the
// key is absent.
const json* member(const json& record, std::string_view key) {
    auto found = record.find(key);
    return found == record.end() ? nullptr : &*found;
}

bool read_unsigned_32(const json& record, std::string_view key, std::uint32_t& out) {
    const json* value = member(record, key);
    if (!value) return false;
    auto number = integer_of(*value);
    // The range is checked on the 64-bit value before narrowing: 4294967295 is accepted, while
    // 4294967296 and -1 are refused. The output is left untouched on failure.
    if (!number || *number < 0 || *number > std::numeric_limits<std::uint32_t>::max()) return false;
    out = static_cast<std::uint32_t>(*number);
    return true;
}

bool read_signed_32(const json& record, std::string_view key, std::int32_t& out) {
    const json* value = member(record, key);
    if (!value) return false;
    auto number = integer_of(*value);
    // Negative values are allowed here, down to -2147483648; a value outside the 32-bit range is
    // refused rather than wrapped.
    if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(*number);
    return true;
}

bool read_boolean(const json& record, std::string_view key, bool& out) {
    const json* value = member(record, key);
    // Only true and false count; the numbers 0 and 1 are refused.
    if (!value || !value->is_boolean()) return false;
    out = value->get<bool>();
    return true;
}

std::optional<window_record> record_from(const json& value) {
    if (!value.is_object()) return std::nullopt;
    window_record r;
    // All ten fields are required, and the chain stops at the first one that is missing or
    // mistyped. A partly filled record is then discarded, not returned. Other keys in the object
    // are not looked at.
    const bool complete = read_unsigned_32(value, "width", r.width) && read_unsigned_32(value, "height", r.height) &&
                          read_signed_32(value, "x", r.x) && read_signed_32(value, "y", r.y) &&
                          read_signed_32(value, "prev_x", r.prev_x) && read_signed_32(value, "prev_y", r.prev_y) &&
                          read_boolean(value, "maximized", r.maximized) &&
                          read_boolean(value, "visible", r.visible) &&
                          read_boolean(value, "decorated", r.decorated) &&
                          read_boolean(value, "fullscreen", r.fullscreen);
    if (!complete) return std::nullopt;
    return r;
}

// The value is written as it is, so it must already be JSON text, such as a number or true. The
// last member gets no comma, which JSON does not allow before the closing brace.
void append_member(std::string& out, std::string_view key, const std::string& value, bool last) {
    out += "    ";
    out += text::json_string_literal(key);
    out += ": ";
    out += value;
    out += last ? "\n" : ",\n";
}

const char* boolean_text(bool value) { return value ? "true" : "false"; }

}  // namespace

result<record_cache> parse_window_state(std::string_view text) {
    auto parsed = zuvo::json::parse_strict_json(text);
    if (!parsed) return parsed.failure();
    if (!parsed->is_object()) return fail("the window state is not a JSON object");
    record_cache records;
    for (const auto& [label, value] : parsed->items()) {
        auto record = record_from(value);
        // The failure names the label, so the message shows which record was refused.
        if (!record) return fail("the window state of `" + label + "` is not a valid record");
        records.emplace(label, *record);
    }
    return records;
}

std::string serialize_window_state(const record_cache& records) {
    // Without this case the code below would put an empty line between the braces.
    if (records.empty()) return "{}";
    std::string out = "{\n";
    bool first = true;
    for (const auto& [label, r] : records) {
        // The separator goes before each record except the first, so two records get one comma
        // between them and none after the second.
        if (!first) out += ",\n";
        first = false;
        out += "  ";
        out += text::json_string_literal(label);
        out += ": {\n";
        append_member(out, "width", std::to_string(r.width), false);
        append_member(out, "height", std::to_string(r.height), false);
        append_member(out, "x", std::to_string(r.x), false);
        append_member(out, "y", std::to_string(r.y), false);
        append_member(out, "prev_x", std::to_string(r.prev_x), false);
        append_member(out, "prev_y", std::to_string(r.prev_y), false);
        append_member(out, "maximized", boolean_text(r.maximized), false);
        append_member(out, "visible", boolean_text(r.visible), false);
        append_member(out, "decorated", boolean_text(r.decorated), false);
        append_member(out, "fullscreen", boolean_text(r.fullscreen), true);
        out += "  }";
    }
    out += "\n}";
    return out;
}

result<record_cache> read_state_file(const std::filesystem::path& file) {
    auto content = files::read_small_regular_file(file, longest_state_file);
    if (!content) return content.failure();
    return parse_window_state(*content);
}

result<void> write_state_file(const std::filesystem::path& file, const record_cache& records) {
    return files::replace_file_contents(files::write_through_links(file), serialize_window_state(records));
}

}  // namespace zuvo::state
