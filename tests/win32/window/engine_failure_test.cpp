// The ways the engine can be missing, and what the user is told: a loader that is not beside the
// program (a broken installation), no WebView2 Runtime, and any other failure by its HRESULT.
#include <fstream>

#include "framework/win32/webview2_environment.h"
#include "framework/win32/webview2_loader.h"
#include "main_window_fixture.h"

namespace zuvo::main_window_test {
namespace {

using fw::win32::missing_runtime_text;

// The fresh folder is empty, so the load fails for want of the file. The checks look for parts of
// the message only, which leaves the wording around them free to change.
TEST(webview2_messages, a_missing_loader_says_the_installation_is_broken_and_to_reinstall) {
    const auto folder = fresh_test_folder();
    const auto no_loader = fw::win32::load_webview2_loader(folder, "ZUVO");
    ASSERT_FALSE(no_loader.ok());
    EXPECT_NE(no_loader.message().find("The installation of ZUVO is broken"), std::string::npos) << no_loader.message();
    EXPECT_NE(no_loader.message().find("Reinstall ZUVO"), std::string::npos);
    EXPECT_NE(no_loader.message().find("WebView2Loader.dll"), std::string::npos);

    // A file of that name that is no loader is no better.
    { std::ofstream(folder / "WebView2Loader.dll") << "not a DLL"; }
    // The file exists now but cannot be loaded as a DLL. The message must equal the one for an
    // absent file to the letter, so a system error code added to either of them would break this.
    const auto not_a_loader = fw::win32::load_webview2_loader(folder, "ZUVO");
    ASSERT_FALSE(not_a_loader.ok());
    EXPECT_EQ(not_a_loader.message(), no_loader.message());
    // The error code keeps a failed removal from throwing. After a failed ASSERT this step is
    // skipped, and the folder stays until fresh_test_folder clears it on the next run of the same
    // test.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Other tests here compare against missing_runtime_text itself, so they would pass with any
// wording; this one pins what the text has to contain.
TEST(webview2_messages, the_missing_runtime_message_names_the_runtime_and_where_to_get_it) {
    const std::string text = missing_runtime_text("ZUVO");
    EXPECT_NE(text.find("Microsoft Edge WebView2 Runtime"), std::string::npos);
    EXPECT_NE(text.find("Evergreen"), std::string::npos);
    EXPECT_NE(text.find("https://developer.microsoft.com/microsoft-edge/webview2/"), std::string::npos);
    EXPECT_NE(text.find("start ZUVO again"), std::string::npos);
}

TEST(webview2_messages, failures_are_told_by_their_hresult_except_the_one_that_means_no_runtime) {
    struct row {
        HRESULT code;
        std::string expected;
    };
    // HRESULT_FROM_WIN32 puts the Win32 code in the low 16 bits below 0x8007, so
    // ERROR_INVALID_STATE, 5023, is told as 0x8007139F: eight digits, upper case. The first row
    // expects the whole missing-runtime text, with the caller's "cannot start the web engine" left
    // out.
    const row rows[] = {
        {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), missing_runtime_text("ZUVO")},
        {E_ACCESSDENIED, "cannot start the web engine: HRESULT 0x80070005"},
        {HRESULT_FROM_WIN32(ERROR_INVALID_STATE), "cannot start the web engine: HRESULT 0x8007139F"},
        {E_FAIL, "cannot start the web engine: HRESULT 0x80004005"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(fw::win32::engine_failure_text("cannot start the web engine", r.code, "ZUVO"), r.expected);
}

TEST(webview2_options, the_environment_options_are_a_com_object_of_their_own_with_the_engines_defaults) {
    auto options = fw::win32::make_environment_options();
    ASSERT_TRUE(options);
    // Asking the object for the interface it already has must give back the same pointer, not a
    // second object.
    auto same = options.query<ICoreWebView2EnvironmentOptions>(IID_ICoreWebView2EnvironmentOptions);
    EXPECT_EQ(same.get(), options.get());
    EXPECT_FALSE(options.query<IUnknown>(IID_ICoreWebView2EnvironmentOptions2)) << "only what it implements";
    LPWSTR text = nullptr;
    // The getter hands out a string that the caller frees with CoTaskMemFree. The comparison after
    // it is an EXPECT, so the free still runs when the text differs.
    ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(&text), S_OK);
    EXPECT_EQ(std::wstring(text), fw::win32::target_browser_version);
    ::CoTaskMemFree(text);
    ASSERT_EQ(options->get_AdditionalBrowserArguments(&text), S_OK);
    EXPECT_EQ(std::wstring(text), L"");
    ::CoTaskMemFree(text);
    // Starts as TRUE so that a getter which returns S_OK without writing its result is caught.
    BOOL single_sign_on = TRUE;
    ASSERT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&single_sign_on), S_OK);
    EXPECT_FALSE(single_sign_on);
}

using engine_failure = platform_test;

// The window is looked up by its class among the top-level windows of the desktop, so one that was
// half made before the engine failed would be found. A window of that class in another process
// would be found too.
TEST_F(engine_failure, no_runtime_fails_the_window_with_the_missing_runtime_message_and_leaves_no_window) {
    standin::set_runtime_installed(false);
    auto made = platform_->create_window(test_options(), config_, host_);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.message(), missing_runtime_text("ZUVO"));
    EXPECT_EQ(::FindWindowW(L"ZuvoMainWindow", nullptr), nullptr);
}

TEST_F(engine_failure, the_profile_is_kept_in_the_users_local_data_folder_and_a_folder_that_cannot_be_had_fails_the_window) {
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "Local" / "com.zuvojourneys.app")) << "made for the engine";
    // The first window goes before the configuration changes, so the two attempts below start with
    // none open.
    window_.reset();

    // The setting holds either a path or an error. The error is reported only when a window is
    // made, with its own text after the prefix that names the purpose.
    config_.web_data_folder = error{"no local data folder"};
    auto no_folder = platform_->create_window(test_options(), config_, host_);
    ASSERT_FALSE(no_folder.ok());
    EXPECT_EQ(no_folder.message(), "no folder for the web view's data: no local data folder");

    // A file where the folder would be.
    const auto blocked = folder_ / "blocked";
    { std::ofstream(blocked) << "x"; }
    // The parent of this path is a regular file, so no directory can be created below it.
    config_.web_data_folder = blocked / "com.zuvojourneys.app";
    auto not_made = platform_->create_window(test_options(), config_, host_);
    ASSERT_FALSE(not_made.ok());
    // rfind with position 0 matches at the start only, which makes this a "starts with" check;
    // what follows the prefix is left open.
    EXPECT_EQ(not_made.message().rfind("cannot create the data folder ", 0), 0u) << not_made.message();
}

TEST_F(engine_failure, a_runtime_that_fails_only_in_the_completion_is_missing_all_the_same) {
    // With true the failure comes through the completion callback, after create_window has already
    // returned a window. It can then only reach the platform's failure callback, which
    // test_platform records.
    standin::set_environment_failure(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), true);
    ASSERT_NE(open(), nullptr) << "the call itself succeeds";
    ASSERT_TRUE(pump_until([&] { return !platform_->failures.empty(); }));
    // The whole list is compared, so a failure told twice would fail here as well.
    EXPECT_EQ(platform_->failures, std::vector<std::string>{missing_runtime_text("ZUVO")});
}

TEST_F(engine_failure, other_failures_of_the_engine_are_told_by_their_hresult) {
    // With false the call itself fails, so the error comes back from create_window and no pumping
    // is needed.
    standin::set_environment_failure(E_ACCESSDENIED, false);
    auto made = platform_->create_window(test_options(), config_, host_);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.message(), "cannot start the web engine: HRESULT 0x80070005");

    // Clears the environment failure set above. Without it the next open() would fail in the same
    // early step and the controller's failure would never be reached.
    standin::reset();
    standin::set_controller_failure(E_FAIL);
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(pump_until([&] { return !platform_->failures.empty(); }));
    EXPECT_EQ(platform_->failures, std::vector<std::string>{"cannot create the web view: HRESULT 0x80004005"});
}

}  // namespace
}  // namespace zuvo::main_window_test
