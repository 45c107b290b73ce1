#include "src/update/helper_messages.h"

#include <gtest/gtest.h>

namespace {

using namespace zuvo::update;

// The edit test searches the encoded text for the values 17, 1234 and C:\Windows set here, so
// changing one of them means changing its search string too.
helper_attempt every_field_set() {
    helper_attempt a;
    update_settings& s = a.settings;
    s.endpoints = {"https://u.example/desktop/latest.json", "https://v.example/{{target}}"};
    s.public_key = "UldL...key";
    s.mode = install_mode::quiet;
    s.installer_arguments = {"/S", "with space"};
    s.allow_downgrades = true;
    s.require_signed_version = true;
    s.accept_invalid_certificates = true;
    s.accept_invalid_hostnames = true;
    s.allow_insecure_transport = true;
    s.extra_headers = {{"X-One", "1"}, {"X-Two", ""}};
    s.timeout_ms = 1234;
    s.relaunch = false;
    // The explicit length of 3 keeps the zero byte and the z after it; without it the string would
    // end after \xff. It shows that arguments travel as raw bytes, not as valid UTF-8 or
    // zero-terminated text.
    s.current_arguments = {"/opt/zuvo/zuvo-desktop", "zuvo-desktop://open?path=/x", std::string("\xff\0z", 3)};
    s.product_name = "ZUVO";
    s.current_version = "2.9.0";
    s.user_agent = "updater/2.9.0";
    s.manifest_max_bytes = 17;
    // Above 4294967295, so a size squeezed through 32 bits on the way would not read back equal.
    s.package_max_bytes = 5000000000ULL;
    s.target = "linux";
    s.arch = "x86_64";
    s.installer_kind = "nsis";
    s.loopback_trusted_pem = "-----BEGIN CERTIFICATE-----\n...\n";
    a.temp_dir = "/tmp/some where";
    a.systemroot = "C:\\Windows";
    return a;
}

TEST(helper_messages, an_attempt_reads_back_field_for_field) {
    for (helper_attempt sent : {every_field_set(), helper_attempt{}}) {
        auto read = decode_attempt(encode_attempt(sent));
        ASSERT_TRUE(read) << read.message();
        const update_settings &a = sent.settings, &b = read->settings;
        EXPECT_EQ(b.endpoints, a.endpoints);
        EXPECT_EQ(b.public_key, a.public_key);
        EXPECT_EQ(b.mode, a.mode);
        EXPECT_EQ(b.installer_arguments, a.installer_arguments);
        EXPECT_EQ(b.allow_downgrades, a.allow_downgrades);
        EXPECT_EQ(b.require_signed_version, a.require_signed_version);
        EXPECT_EQ(b.accept_invalid_certificates, a.accept_invalid_certificates);
        EXPECT_EQ(b.accept_invalid_hostnames, a.accept_invalid_hostnames);
        EXPECT_EQ(b.allow_insecure_transport, a.allow_insecure_transport);
        ASSERT_EQ(b.extra_headers.size(), a.extra_headers.size());
        for (std::size_t i = 0; i < a.extra_headers.size(); ++i) {
            EXPECT_EQ(b.extra_headers[i].name, a.extra_headers[i].name);
            EXPECT_EQ(b.extra_headers[i].value, a.extra_headers[i].value);
        }
        EXPECT_EQ(b.timeout_ms, a.timeout_ms);
        EXPECT_EQ(b.relaunch, a.relaunch);
        EXPECT_EQ(b.current_arguments, a.current_arguments);
        EXPECT_EQ(b.product_name, a.product_name);
        EXPECT_EQ(b.current_version, a.current_version);
        EXPECT_EQ(b.user_agent, a.user_agent);
        EXPECT_EQ(b.manifest_max_bytes, a.manifest_max_bytes);
        EXPECT_EQ(b.package_max_bytes, a.package_max_bytes);
        EXPECT_EQ(b.target, a.target);
        EXPECT_EQ(b.arch, a.arch);
        EXPECT_EQ(b.installer_kind, a.installer_kind);
        EXPECT_EQ(b.loopback_trusted_pem, a.loopback_trusted_pem);
        EXPECT_EQ(read->temp_dir, sent.temp_dir);
        EXPECT_EQ(read->systemroot, sent.systemroot);
    }
}

TEST(helper_messages, a_cut_or_lengthened_message_is_refused) {
    const std::string attempt = encode_attempt(every_field_set());
    for (std::size_t cut = 0; cut < attempt.size(); ++cut)
        EXPECT_FALSE(decode_attempt(attempt.substr(0, cut))) << "cut at " << cut;
    EXPECT_FALSE(decode_attempt(attempt + "0:,"));
    const std::string installer = encode_installer({"/tmp/ZUVO-3.0.0-updater-abc123", "/tmp/x/setup.exe", "/P /R"});
    for (std::size_t cut = 0; cut < installer.size(); ++cut) EXPECT_FALSE(decode_installer(installer.substr(0, cut)));
    // Only the writer's own form reads: a number with a leading zero, a time limit or system root
    // given where the flag says there is none.
    for (const auto& [from, to] : {std::pair{std::string("2:17,"), std::string("3:017,")},
                                   std::pair{std::string("1:1,4:1234,"), std::string("1:0,4:1234,")},
                                   std::pair{std::string("1:1,10:C:\\Windows,"), std::string("1:0,10:C:\\Windows,")}}) {
        const auto at = attempt.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        EXPECT_FALSE(decode_attempt(std::string(attempt).replace(at, from.size(), to))) << to;
    }
    // Each message is only read as what it is.
    EXPECT_FALSE(decode_installer(attempt));
    EXPECT_FALSE(decode_attempt(installer));
}

TEST(helper_messages, a_placed_installer_reads_back) {
    auto read = decode_installer(encode_installer({"/tmp/a b", "C:\\Windows\\System32\\msiexec.exe", "/i \"x\" /passive"}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->folder, "/tmp/a b");
    EXPECT_EQ(read->file, "C:\\Windows\\System32\\msiexec.exe");
    EXPECT_EQ(read->parameters, "/i \"x\" /passive");
}

}  // namespace
