// The demo's one line about a web address that no program opened: what it shows of the address,
// its two forms, and that a run says it once; and the policy's road to it on the headless backend.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "headless_program.h"
#include "src/navigation/navigation_policy.h"
#include "src/navigation/unopened_address_notice.h"

namespace zuvo::navigation {
namespace {

url::url parsed(const std::string& text) {
    auto made = url::parse(text);
    EXPECT_TRUE(made.ok()) << text;
    return *made;
}

TEST(shown_address, leaves_out_user_info_query_and_fragment) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"https://user:secret@example.com:8443/a/b?token=T&state=S#frag", "https://example.com:8443/a/b"},
        {"https://app.zuvojourneys.com/desktop/login?state=S", "https://app.zuvojourneys.com/desktop/login"},
        {"http://[::1]/x?y", "http://[::1]/x"},
    };
    for (const auto& [address, shown] : rows) EXPECT_EQ(shown_address(parsed(address)), shown) << address;
}

TEST(unopened_address_line, names_a_missing_handler_or_the_handler_s_failure) {
    const auto address = parsed("https://example.com/login?token=T");
    EXPECT_EQ(unopened_address_line(address, false, "whatever"),
              "zuvo-desktop: No program is set to open web addresses (https://example.com/login); set a default "
              "web browser in the desktop's settings to sign in and to open links.\n");
    EXPECT_EQ(unopened_address_line(address, true, "Failed to execute child process\n\"firefox\""),
              "zuvo-desktop: The program set to open web addresses did not open https://example.com/login "
              "(Failed to execute child process \"firefox\").\n");
    // A reason quoting an address is left out, with whatever query it carried.
    EXPECT_EQ(unopened_address_line(address, true, "cannot open https://example.com/login?token=T"),
              "zuvo-desktop: The program set to open web addresses did not open https://example.com/login.\n");
}

TEST(unopened_address_notice, says_it_once_per_run_and_only_for_web_addresses) {
    unopened_address_notice notice;
    EXPECT_EQ(notice.take(parsed("mailto:someone@example.com"), false, ""), std::nullopt);
    EXPECT_EQ(notice.take(parsed("tel:+15550100"), false, ""), std::nullopt);
    const auto first = notice.take(parsed("https://example.com/a?token=T"), false, "");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->find("token"), std::string::npos);
    EXPECT_EQ(notice.take(parsed("https://example.com/b"), false, ""), std::nullopt);
    EXPECT_EQ(notice.take(parsed("http://example.com/c"), true, "failed"), std::nullopt);
}

// Test and demo builds (which trust a test certificate) say it; a release build writes nothing.
TEST(unopened_address_notice, the_policy_tells_it_on_standard_error_only_in_test_and_demo_builds) {
    EXPECT_EQ(tells_unopened_addresses(), std::string_view(build::test_trust_cert) != "");
    testing::headless_program program;
    program.backend->os_.unhandled_schemes = {"https"};
    ::testing::internal::CaptureStderr();
    open_externally(program.app->handle(), "https://example.com/away?token=T#frag");
    open_externally(program.app->handle(), "https://example.com/again");
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(program.backend->os_.opened.empty());
    if (tells_unopened_addresses())
        EXPECT_EQ(written,
                  "zuvo-desktop: No program is set to open web addresses (https://example.com/away); set a default "
                  "web browser in the desktop's settings to sign in and to open links.\n");
    else
        EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace zuvo::navigation
