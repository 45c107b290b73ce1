#pragma once
// Filling in the variables of an update endpoint template.
#include <string>
#include <string_view>

namespace zuvo::update {

struct template_values {
    std::string current_version;  // the Version text, as is; encoded when filled in
    std::string target;
    std::string arch;
    std::string bundle_type;      // the installer kind text
};

// The Version text as it goes into a URL: control characters, '+' and every byte above 0x7E
// percent-encoded with upper-case hex digits, everything else unchanged.
std::string encode_version_for_url(std::string_view version_text);

// Replaces every occurrence of each variable, first in its percent-encoded form (a URL parser
// stores braces in a path so), then in its plain form, in the order current_version, target,
// arch, bundle_type.
std::string fill_endpoint_template(std::string_view template_text, const template_values& values);

}  // namespace zuvo::update
