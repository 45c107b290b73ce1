#pragma once
// The basic URL parser: one state machine over the input, as the URL Standard writes it.
#include <cstdint>
#include <optional>
#include <string_view>

#include "support/result.h"
#include "support/url/url_record.h"

namespace zuvo::url {

enum class parse_state : std::uint8_t {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    hostname,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

// Parses `input` (well-formed UTF-8) into `url`, relative to `base` when given.
//
// Without a state override `url` must be a fresh record; leading and trailing C0 controls and
// spaces are stripped first. With one, the machine starts in that state and updates the given
// record in place, as the URL setters do; a "return" of the standard's steps is success, and on
// failure the record may be partly changed. Tabs and newlines are removed in both cases.
zuvo::result<void> basic_parse(std::string_view input, const url_record* base, url_record& url,
                               std::optional<parse_state> state_override = std::nullopt);

}  // namespace zuvo::url
