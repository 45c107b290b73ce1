/*
 * Checks how the updater's configuration section becomes settings: the defaults for what is
 * absent, the values of keys that are given, and the refusal of wrong types and insecure
 * endpoints. These tests use a local helper that parses JSON text and hands the reader a pointer
 * to it; a null pointer stands for a missing section. The last test instead builds a headless
 * application with the component added, to see the application's version reach the HTTP client
 * options.
 */
#include "src/update/update_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/application.h"
#include "framework/headless/headless_platform.h"
#include "src/update/http_session.h"
#include "src/update/updater_component.h"
#include "support/json/strict_json.h"

namespace {

using namespace zuvo::update;

zuvo::result<update_settings> read(const std::string& text) {
    auto section = zuvo::json::parse_strict_json(text);
    EXPECT_TRUE(section.ok()) << text;
    return read_updater_section(&*section);
}

TEST(update_settings, defaults_when_keys_are_absent) {
    // A missing section is accepted just as an empty object is; the endpoint list is then empty,
    // which is no error at this stage.
    auto no_section = read_updater_section(nullptr);
    ASSERT_TRUE(no_section.ok());
    EXPECT_TRUE(no_section->endpoints.empty());
    EXPECT_EQ(no_section->mode, install_mode::passive);
    auto settings = read("{}");
    ASSERT_TRUE(settings.ok()) << settings.message();
    EXPECT_TRUE(settings->endpoints.empty());
    EXPECT_TRUE(settings->public_key.empty());
    EXPECT_EQ(settings->mode, install_mode::passive);
    EXPECT_TRUE(settings->installer_arguments.empty());
    EXPECT_FALSE(settings->allow_downgrades);
    EXPECT_FALSE(settings->require_signed_version);
    EXPECT_FALSE(settings->accept_invalid_certificates);
    EXPECT_FALSE(settings->accept_invalid_hostnames);
    EXPECT_FALSE(settings->allow_insecure_transport);
    EXPECT_TRUE(settings->relaunch);
    EXPECT_FALSE(settings->timeout_ms.has_value());
    EXPECT_TRUE(settings->extra_headers.empty());
    // "windows" without "installMode" is passive too.
    EXPECT_EQ(read(R"({"windows":{}})")->mode, install_mode::passive);
}

TEST(update_settings, reads_every_key) {
    // The unknown key somethingElse is skipped rather than refused, and pubkey is kept as the text
    // given, without decoding. The doubled backslash is a JSON escape here and a C++ escape in the
    // expected value below, so both mean a single backslash.
    auto settings = read(R"({
        "endpoints": ["https://releases.example/desktop/latest.json", "https://mirror.example/{{target}}/{{current_version}}?v={{current_version}}"],
        "pubkey": "cHVia2V5",
        "windows": {"installMode": "quiet", "installerArgs": ["/D=C:\\Z", "-v"]},
        "allowDowngrades": true,
        "requireSignedVersion": true,
        "dangerousAcceptInvalidCerts": true,
        "dangerousAcceptInvalidHostnames": true,
        "somethingElse": {"ignored": true}
    })");
    ASSERT_TRUE(settings.ok()) << settings.message();
    // Endpoints are kept serialised: braces in a path percent-encoded, in a query plain.
    EXPECT_EQ(settings->endpoints, (std::vector<std::string>{"https://releases.example/desktop/latest.json",
                                                              "https://mirror.example/%7B%7Btarget%7D%7D/%7B%7Bcurrent_version%7D%7D?v={{current_version}}"}));
    EXPECT_EQ(settings->public_key, "cHVia2V5");
    EXPECT_EQ(settings->mode, install_mode::quiet);
    EXPECT_EQ(settings->installer_arguments, (std::vector<std::string>{"/D=C:\\Z", "-v"}));
    EXPECT_TRUE(settings->allow_downgrades);
    EXPECT_TRUE(settings->require_signed_version);
    EXPECT_TRUE(settings->accept_invalid_certificates);
    EXPECT_TRUE(settings->accept_invalid_hostnames);
    // The two certificate switches do not open plain http; that takes a key of its own,
    // dangerousInsecureTransportProtocol.
    EXPECT_FALSE(settings->allow_insecure_transport);
    EXPECT_EQ(read(R"({"windows":{"installMode":"basicUi"}})")->mode, install_mode::basic_ui);
}

TEST(update_settings, endpoints_must_be_secure_unless_insecure_transport_is_allowed) {
    const std::string refusal = "The configured updater endpoint must use a secure protocol like `https`.";
    struct row {
        std::string section;
        std::string expected;  // "" when accepted
    };
    // The scheme is compared without regard to case: HTTP is refused and HTTPS accepted. One
    // insecure endpoint refuses the whole list, even behind a secure one, and the ftp row shows
    // that the rule is not a ban on http alone.
    const row rows[] = {
        {R"({"endpoints":["http://releases.example/latest.json"]})", refusal},
        {R"({"endpoints":["https://a.example/x","http://b.example/x"]})", refusal},
        {R"({"endpoints":["HTTP://releases.example/latest.json"]})", refusal},
        {R"({"endpoints":["ftp://releases.example/latest.json"]})", refusal},
        {R"({"endpoints":["HTTPS://releases.example/latest.json"]})", ""},
        {R"({"endpoints":["http://releases.example/latest.json"],"dangerousInsecureTransportProtocol":true})", ""},
    };
    for (const auto& r : rows) {
        auto settings = read(r.section);
        if (r.expected.empty()) {
            EXPECT_TRUE(settings.ok()) << r.section << ": " << settings.message();
        } else {
            ASSERT_FALSE(settings.ok()) << r.section;
            EXPECT_EQ(settings.message(), r.expected) << r.section;
        }
    }
}

TEST(update_settings, refuses_wrong_types) {
    // Wrong values fail the read instead of falling back to the defaults. Mode names are
    // case-sensitive, so Passive is refused although passive is the default mode. installerArgs
    // must be an array even for one argument, and a section that is itself an array is refused.
    const std::string rows[] = {
        R"({"endpoints":"https://a.example/x"})",
        R"({"endpoints":[1]})",
        R"({"endpoints":["not a url"]})",
        R"({"pubkey":5})",
        R"({"windows":{"installMode":"silent"}})",
        R"({"windows":{"installMode":"Passive"}})",
        R"({"windows":{"installerArgs":"/S"}})",
        R"({"windows":[]})",
        R"({"allowDowngrades":"yes"})",
        R"([])",
    };
    for (const auto& text : rows) EXPECT_FALSE(read(text).ok()) << text;
}

}  // namespace

namespace {

// The User-Agent follows the component's name and the Version it ships with, whatever they are.
TEST(updater_component, user_agent_is_the_components_name_and_version) {
    for (const std::string version : {"2.9.0", "3.1.0-beta.2+7"}) {
        auto backend = std::make_unique<zuvo::fw::headless::headless_platform>(::testing::TempDir());
        zuvo::fw::app_config config;
        config.product_name = "ZUVO";
        config.identifier = "com.zuvojourneys.test";
        config.version_text = version;
        zuvo::fw::app_builder builder;
        auto added = std::make_unique<updater_component>();
        // The raw pointer is taken before the move hands ownership to the builder, because the
        // settings are read from the component once the application is built.
        updater_component* updater = added.get();
        builder.add_component(std::move(added));
        auto built = builder.build(std::move(config), std::move(backend), {"zuvo-desktop"});
        ASSERT_TRUE(built.ok()) << built.message();
        const auto& settings = updater->section_settings();
        // The name part is updater and not the product name ZUVO, and the version is kept whole,
        // with its pre-release and build parts: updater/3.1.0-beta.2+7.
        EXPECT_EQ(settings.user_agent, "updater/" + version);
        EXPECT_EQ(updater_client_options(settings).user_agent, "updater/" + version);
    }
}

}  // namespace
