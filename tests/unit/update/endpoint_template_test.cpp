#include "src/update/endpoint_template.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zuvo::update::encode_version_for_url;
using zuvo::update::fill_endpoint_template;
using zuvo::update::template_values;

const template_values windows_build{"2.9.0", "windows", "x86_64", "nsis"};

TEST(endpoint_template, fills_every_variable_in_both_forms) {
    struct row {
        std::string template_text;
        template_values values;
        std::string expected;
    };
    const row rows[] = {
        {"https://releases.example/desktop/latest.json", windows_build, "https://releases.example/desktop/latest.json"},
        {"https://h/{{current_version}}/{{target}}/{{arch}}/{{bundle_type}}", windows_build,
         "https://h/2.9.0/windows/x86_64/nsis"},
        // A URL parser stores braces in a path percent-encoded.
        {"https://h/%7B%7Btarget%7D%7D-%7B%7Barch%7D%7D/%7B%7Bcurrent_version%7D%7D/%7B%7Bbundle_type%7D%7D",
         windows_build, "https://h/windows-x86_64/2.9.0/nsis"},
        // Braces in a query stay plain; both forms in one text.
        {"https://h/%7B%7Btarget%7D%7D/latest.json?v={{current_version}}&t={{target}}", windows_build,
         "https://h/windows/latest.json?v=2.9.0&t=windows"},
        {"https://h/{{target}}/{{target}}", windows_build, "https://h/windows/windows"},
        {"https://h/{{current_version}}", {"2.9.0+7", "windows", "x86_64", "nsis"}, "https://h/2.9.0%2B7"},
        {"https://h/{{current_version}}", {"3.0.0-beta.1+exp.sha.5114f85", "windows", "x86_64", "msi"},
         "https://h/3.0.0-beta.1%2Bexp.sha.5114f85"},
        // Unknown variables and lower-case encodings are left alone.
        {"https://h/{{channel}}/%7b%7btarget%7d%7d/{{ target }}", windows_build,
         "https://h/{{channel}}/%7b%7btarget%7d%7d/{{ target }}"},
        {"https://h/{{bundle_type}}", {"2.9.0", "linux", "aarch64", "unknown"}, "https://h/unknown"},
    };
    for (const auto& r : rows) EXPECT_EQ(fill_endpoint_template(r.template_text, r.values), r.expected) << r.template_text;
}

TEST(endpoint_template, replacements_run_one_after_the_other_in_the_fixed_order) {
    // Each replacement runs over the whole text as the previous ones left it: a value holding a
    // later plain variable is replaced again, but encoded forms are all done before any plain one.
    const template_values tricky{"2.9.0", "{{arch}}", "x86_64", "nsis"};
    EXPECT_EQ(fill_endpoint_template("https://h/{{target}}", tricky), "https://h/x86_64");
    const template_values tricky_encoded{"2.9.0", "%7B%7Barch%7D%7D", "x86_64", "nsis"};
    EXPECT_EQ(fill_endpoint_template("https://h/{{target}}", tricky_encoded), "https://h/%7B%7Barch%7D%7D");
}

TEST(endpoint_template, version_encoding) {
    struct row {
        std::string version;
        std::string encoded;
    };
    const row rows[] = {
        {"2.9.0", "2.9.0"},
        {"2.9.0+7", "2.9.0%2B7"},
        {"1.0.0-rc.1+b.2", "1.0.0-rc.1%2Bb.2"},
        {"a b", "a b"},
        {"x\x01y\x7f", "x%01y%7F"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"~!*", "~!*"},
    };
    for (const auto& r : rows) EXPECT_EQ(encode_version_for_url(r.version), r.encoded) << r.version;
}

}  // namespace
