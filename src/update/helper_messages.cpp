#include "src/update/helper_messages.h"

#include <charconv>
#include <climits>
#include <limits>
#include <optional>
#include <concepts>
#include <vector>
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

// Each message's fields are listed once, in `attempt_fields` and `installer_fields`; the writer
// and the reader walk that one list, so the two sides cannot drift apart.

std::string_view mode_text(install_mode mode) {
    switch (mode) {
        case install_mode::basic_ui: return "basicUi";
        case install_mode::quiet: return "quiet";
        case install_mode::passive: return "passive";
    }
    return "passive";
}

class writer {
public:
    void text(std::string_view value) { text::append_netstring(out_, value); }
    void flag(bool value) { text(value ? "1" : "0"); }
    void number(unsigned long long value) { text(std::to_string(value)); }
    void path(const std::filesystem::path& value) { text(value.string()); }
    void mode(install_mode value) { text(mode_text(value)); }
    void list(const std::vector<std::string>& values) {
        number(values.size());
        for (const auto& v : values) text(v);
    }
    void headers(const std::vector<http::header>& values) {
        number(values.size());
        for (const auto& h : values) {
            text(h.name);
            text(h.value);
        }
    }
    // A flag for presence, then the value (0 or empty when absent).
    void optional_number(const std::optional<long>& value) {
        flag(value.has_value());
        number(value ? static_cast<unsigned long long>(*value) : 0);
    }
    void optional_text(const std::optional<std::string>& value) {
        flag(value.has_value());
        text(value.value_or(""));
    }
    void tag(std::string_view value) { text(value); }
    std::string done() { return std::move(out_); }

private:
    std::string out_;
};

// Throws std::runtime_error at the first field that is missing or malformed; the decoders turn
// that into one failure. Only the writer's own form reads: anything else is malformed.
class reader {
public:
    explicit reader(std::string_view message) : in_(message) {}
    void text(std::string& out) { out = next(); }
    void flag(bool& out) {
        const std::string value = next();
        if (value != "0" && value != "1") throw std::runtime_error("not a flag");
        out = value == "1";
    }
    template <std::unsigned_integral Number>
    void number(Number& out) {
        const std::string value = next();
        unsigned long long parsed = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
        // No sign, no leading zero.
        if (value.empty() || (value.size() > 1 && value[0] == '0') || error != std::errc() ||
            end != value.data() + value.size() || parsed > std::numeric_limits<Number>::max())
            throw std::runtime_error("not a number");
        out = static_cast<Number>(parsed);
    }
    void path(std::filesystem::path& out) { out = next(); }
    void mode(install_mode& out) {
        const std::string value = next();
        if (value == "basicUi") out = install_mode::basic_ui;
        else if (value == "quiet") out = install_mode::quiet;
        else if (value == "passive") out = install_mode::passive;
        else throw std::runtime_error("unknown install mode");
    }
    void list(std::vector<std::string>& out) {
        unsigned long long count = 0;
        number(count);
        for (unsigned long long i = 0; i < count; ++i) out.push_back(next());
    }
    void headers(std::vector<http::header>& out) {
        unsigned long long count = 0;
        number(count);
        for (unsigned long long i = 0; i < count; ++i) {
            std::string name = next();
            out.push_back({std::move(name), next()});
        }
    }
    void optional_number(std::optional<long>& out) {
        bool present = false;
        unsigned long long value = 0;
        flag(present);
        number(value);
        if ((!present && value != 0) || value > static_cast<unsigned long long>(LONG_MAX))
            throw std::runtime_error("not a time limit");
        if (present) out = static_cast<long>(value);
    }
    void optional_text(std::optional<std::string>& out) {
        bool present = false;
        flag(present);
        std::string value = next();
        if (!present && !value.empty()) throw std::runtime_error("a value where there is none");
        if (present) out = std::move(value);
    }
    void tag(std::string_view expected) {
        if (next() != expected) throw std::runtime_error("another kind of message");
    }
    void finish() const {
        if (!in_.at_end()) throw std::runtime_error("trailing bytes");
    }

private:
    std::string next() {
        auto item = in_.next();
        if (!item) throw std::runtime_error("truncated");
        return std::string(*item);
    }
    text::netstring_reader in_;
};

// The attempt's fields in their one order. `Attempt` is const for the writer.
template <typename Io, typename Attempt>
void attempt_fields(Io& io, Attempt& attempt) {
    auto& s = attempt.settings;
    io.tag(attempt_tag);
    io.list(s.endpoints);
    io.text(s.public_key);
    io.mode(s.mode);
    io.list(s.installer_arguments);
    io.flag(s.allow_downgrades);
    io.flag(s.require_signed_version);
    io.flag(s.accept_invalid_certificates);
    io.flag(s.accept_invalid_hostnames);
    io.flag(s.allow_insecure_transport);
    io.headers(s.extra_headers);
    io.optional_number(s.timeout_ms);
    io.flag(s.relaunch);
    io.list(s.current_arguments);
    io.text(s.product_name);
    io.text(s.current_version);
    io.text(s.user_agent);
    io.number(s.manifest_max_bytes);
    io.number(s.package_max_bytes);
    io.text(s.target);
    io.text(s.arch);
    io.text(s.installer_kind);
    io.text(s.loopback_trusted_pem);
    io.path(attempt.temp_dir);
    io.optional_text(attempt.systemroot);
}

template <typename Io, typename Installer>
void installer_fields(Io& io, Installer& installer) {
    io.tag(installer_tag);
    io.path(installer.folder);
    io.text(installer.file);
    io.text(installer.parameters);
}

}  // namespace

std::string encode_attempt(const helper_attempt& attempt) {
    writer w;
    attempt_fields(w, attempt);
    return w.done();
}

result<helper_attempt> decode_attempt(std::string_view text) {
    try {
        reader r(text);
        helper_attempt attempt;
        attempt_fields(r, attempt);
        r.finish();
        return attempt;
    } catch (const std::exception& e) {
        return fail(std::string("malformed update attempt: ") + e.what());
    }
}

std::string encode_installer(const placed_installer& installer) {
    writer w;
    installer_fields(w, installer);
    return w.done();
}

result<placed_installer> decode_installer(std::string_view text) {
    try {
        reader r(text);
        placed_installer installer;
        installer_fields(r, installer);
        r.finish();
        return installer;
    } catch (const std::exception& e) {
        return fail(std::string("malformed installer message: ") + e.what());
    }
}

}  // namespace zuvo::update
