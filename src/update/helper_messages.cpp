/*
 * Turns an update attempt or a placed installer into one string and back. The writer appends each
 * value as a netstring behind a leading tag, and the reader takes them off in the same order,
 * throwing at the first mismatch. Fields carry no names, so each encoder and its decoder must list
 * the same fields in the same sequence. The decoders catch those exceptions and return a failure,
 * so callers see either a complete value or an error.
 */
#include "src/update/helper_messages.h"

#include <charconv>
#include <climits>
#include <stdexcept>

#include "support/text/netstring.h"

namespace zuvo::update {
namespace {

// Version of the field order: a helper from another build refuses the attempt instead of
// misreading it.
constexpr std::string_view attempt_tag = "zuvo-update-attempt/1";
// Differs from the attempt's tag, so either decoder refuses the other's message at its first
// field.
constexpr std::string_view installer_tag = "zuvo-update-installer/1";

// Collects fields in one buffer. Each field carries its own length, so a value may contain
// separators, line breaks or nothing at all without disturbing the next one.
class writer {
public:
    writer& text(std::string_view value) {
        text::append_netstring(out_, value);
        return *this;
    }
    writer& flag(bool value) { return text(value ? "1" : "0"); }
    writer& number(unsigned long long value) { return text(std::to_string(value)); }
    // The count goes first, as a field of its own: {"a", "bc"} is written as the three fields 2,
    // a, bc, and an empty list as the single field 0.
    writer& list(const std::vector<std::string>& values) {
        number(values.size());
        for (const auto& v : values) text(v);
        return *this;
    }
    // Moves the buffer out, so it has to be the last call on a writer.
    std::string done() { return std::move(out_); }

private:
    std::string out_;
};

// Throws std::runtime_error at the first field that is missing or malformed; the decoders turn
// that into one failure.
class reader {
public:
    explicit reader(std::string_view message) : in_(message) {}
    std::string text() {
        auto item = in_.next();
        if (!item) throw std::runtime_error("truncated");
        return std::string(*item);
    }
    bool flag() {
        const std::string value = text();
        if (value != "0" && value != "1") throw std::runtime_error("not a flag");
        return value == "1";
    }
    unsigned long long number() {
        const std::string value = text();
        unsigned long long parsed = 0;
        // from_chars stops at the first character that is not a digit and reports overflow through
        // error. So "12a" is refused because end falls short of the last character, "07" for its
        // leading zero, while "0" passes.
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
        // Only the form the writer gives: no sign, no leading zero.
        if (value.empty() || (value.size() > 1 && value[0] == '0') || error != std::errc() ||
            end != value.data() + value.size())
            throw std::runtime_error("not a number");
        return parsed;
    }
    std::vector<std::string> list() {
        // The count comes from the message, so no space is reserved for it: a count of 5 with
        // three fields left throws at the fourth read.
        const auto count = number();
        std::vector<std::string> values;
        for (unsigned long long i = 0; i < count; ++i) values.push_back(text());
        return values;
    }
    void expect(std::string_view tag) {
        if (text() != tag) throw std::runtime_error("another kind of message");
    }
    // Called after the last field, so that a message with more fields than the decoder knows is
    // refused too.
    void finish() const {
        if (!in_.at_end()) throw std::runtime_error("trailing bytes");
    }

private:
    text::netstring_reader in_;
};

// These words must match the ones in mode_of. A value outside the enumerators is written as
// "passive", whereas mode_of throws on a word it does not know.
std::string_view mode_text(install_mode mode) {
    switch (mode) {
        case install_mode::basic_ui: return "basicUi";
        case install_mode::quiet: return "quiet";
        case install_mode::passive: return "passive";
    }
    return "passive";
}

install_mode mode_of(const std::string& text) {
    if (text == "basicUi") return install_mode::basic_ui;
    if (text == "quiet") return install_mode::quiet;
    if (text == "passive") return install_mode::passive;
    throw std::runtime_error("unknown install mode");
}

}  // namespace

std::string encode_attempt(const helper_attempt& attempt) {
    const update_settings& s = attempt.settings;
    writer w;
    w.text(attempt_tag).list(s.endpoints).text(s.public_key).text(mode_text(s.mode)).list(s.installer_arguments);
    w.flag(s.allow_downgrades).flag(s.require_signed_version).flag(s.accept_invalid_certificates);
    w.flag(s.accept_invalid_hostnames).flag(s.allow_insecure_transport);
    w.number(s.extra_headers.size());
    for (const auto& h : s.extra_headers) w.text(h.name).text(h.value);
    // An optional value always takes two fields, which keeps the sequence fixed: no limit is 0 and
    // 0, a limit of 30000 is 1 and 30000.
    w.flag(s.timeout_ms.has_value()).number(s.timeout_ms ? static_cast<unsigned long long>(*s.timeout_ms) : 0);
    w.flag(s.relaunch).list(s.current_arguments).text(s.product_name).text(s.current_version).text(s.user_agent);
    w.number(s.manifest_max_bytes).number(s.package_max_bytes);
    w.text(s.target).text(s.arch).text(s.installer_kind).text(s.loopback_trusted_pem);
    w.text(attempt.temp_dir.string()).flag(attempt.systemroot.has_value()).text(attempt.systemroot.value_or(""));
    return w.done();
}

result<helper_attempt> decode_attempt(std::string_view text) {
    try {
        reader r(text);
        r.expect(attempt_tag);
        helper_attempt attempt;
        update_settings& s = attempt.settings;
        s.endpoints = r.list();
        s.public_key = r.text();
        s.mode = mode_of(r.text());
        s.installer_arguments = r.list();
        s.allow_downgrades = r.flag();
        s.require_signed_version = r.flag();
        s.accept_invalid_certificates = r.flag();
        s.accept_invalid_hostnames = r.flag();
        s.allow_insecure_transport = r.flag();
        const auto headers = r.number();
        for (unsigned long long i = 0; i < headers; ++i) {
            std::string name = r.text();
            s.extra_headers.push_back({std::move(name), r.text()});
        }
        const bool timed = r.flag();
        const auto timeout = r.number();
        // Without a limit the number must be 0, as the encoder writes it. The upper bound protects
        // the cast to long, which has 32 bits on Windows: 2147483648 is refused there. A negative
        // limit, made huge by the encoder's cast, fails here as well.
        if ((!timed && timeout != 0) || timeout > static_cast<unsigned long long>(LONG_MAX))
            throw std::runtime_error("not a time limit");
        if (timed) s.timeout_ms = static_cast<long>(timeout);
        s.relaunch = r.flag();
        s.current_arguments = r.list();
        s.product_name = r.text();
        s.current_version = r.text();
        s.user_agent = r.text();
        s.manifest_max_bytes = r.number();
        s.package_max_bytes = r.number();
        s.target = r.text();
        s.arch = r.text();
        s.installer_kind = r.text();
        s.loopback_trusted_pem = r.text();
        attempt.temp_dir = r.text();
        // The flag keeps an absent system root apart from one that is present but empty; text
        // without the flag is refused.
        const bool rooted = r.flag();
        std::string root = r.text();
        if (!rooted && !root.empty()) throw std::runtime_error("a system root where there is none");
        if (rooted) attempt.systemroot = std::move(root);
        r.finish();
        return attempt;
    } catch (const std::exception& e) {
        // Also catches other standard exceptions, such as a failed allocation. The partly filled
        // attempt is dropped.
        return fail(std::string("malformed update attempt: ") + e.what());
    }
}

std::string encode_installer(const placed_installer& installer) {
    // The temporary writer lives until the end of the full expression, so chaining on the returned
    // references up to done() is valid.
    return writer().text(installer_tag).text(installer.folder.string()).text(installer.file).text(installer.parameters).done();
}

result<placed_installer> decode_installer(std::string_view text) {
    try {
        reader r(text);
        r.expect(installer_tag);
        placed_installer installer;
        installer.folder = r.text();
        installer.file = r.text();
        installer.parameters = r.text();
        r.finish();
        return installer;
    } catch (const std::exception& e) {
        return fail(std::string("malformed installer message: ") + e.what());
    }
}

}  // namespace zuvo::update
