#pragma once
// Parsed URLs: parsing by the URL Standard's rules, the parts as the standard serialises them,
// the full serialisation, the origin, and the pathname and search setters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"
#include "support/url/idna.h"
#include "support/url/url_record.h"

namespace zuvo::url {

class url {
public:
    std::string_view scheme() const noexcept { return record_.scheme; }  // without ':'
    std::string_view username() const noexcept { return record_.username; }
    std::string_view password() const noexcept { return record_.password; }
    // The serialised host (IPv6 in brackets); nullopt when the host is null.
    std::optional<std::string> host() const { return record_.host; }
    // nullopt when null; a scheme's default port is always null.
    std::optional<std::uint16_t> port() const noexcept { return record_.port; }
    // The serialised path: the opaque text, or "/a/b" for a list.
    std::string path() const { return record_.path; }
    // Without '?' / '#'; nullopt when null.
    std::optional<std::string> query() const { return record_.query; }
    std::optional<std::string> fragment() const { return record_.fragment; }
    bool has_opaque_path() const noexcept { return record_.opaque_path; }

    // The full serialisation.
    std::string href() const { return serialize(record_); }
    // The ASCII serialisation of the origin: "scheme://host[:port]" for http(s), ws(s) and ftp,
    // the inner URL's origin for a blob: URL of http(s), "null" for every opaque origin.
    std::string origin() const;

    // The standard's pathname setter: ignored for an opaque path; otherwise the path is replaced
    // by the value parsed as a path.
    void set_pathname(std::string_view pathname);
    // The standard's search setter: "" makes the query null; otherwise one leading '?' is dropped
    // and the rest is encoded as a query.
    void set_search(std::string_view search);
    // Sets the query as given, already encoded (for instance by serialize_form_urlencoded);
    // nullopt makes it null.
    void set_query(std::optional<std::string> already_encoded);

private:
    explicit url(url_record record) : record_(std::move(record)) {}
    friend zuvo::result<url> parse(std::string_view input, const url* base);

    url_record record_;
};

// Parses UTF-8 input (invalid sequences are read as U+FFFD), relative to `base` when given.
zuvo::result<url> parse(std::string_view input, const url* base = nullptr);

}  // namespace zuvo::url
