// The scheme registration in the current user's registry, read back with the registry API, and
// links opened through the Windows shell reaching the program registered for their scheme.
#include <gtest/gtest.h>

#include "framework/win32/wide_text.h"
#include "framework/win32/win32_os.h"
#include "test_support.h"

namespace zuvo::win32_test {
namespace {

using namespace std::chrono_literals;

// Registers schemes for the current user and checks them twice: by reading the registry directly,
// and by opening a link and seeing what the registered program receives. registry_text returns
// nothing for a missing value, which keeps it distinct from a value that exists but is empty.
// module_path asks Windows for the test program's path, giving an expectation independent of
// current_executable.
std::optional<std::wstring> registry_text(const std::wstring& key, const wchar_t* name) {
    DWORD size = 0;
    // The first call only asks for the size in bytes. The flag admits plain strings alone, so a
    // value of another type also gives nothing.
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The second call has set size to the bytes written, terminating zero included. An empty value
    // takes 2 bytes, and 2 / 2 - 1 leaves 0 characters.
    value.resize(size / sizeof(wchar_t) - 1);  // the terminating zero
    return value;
}

std::wstring module_path() {
    wchar_t buffer[MAX_PATH];
    // The buffer is passed as a pointer, so the call fills it before the string is built, and the
    // call's result is the length.
    return std::wstring(buffer, ::GetModuleFileNameW(nullptr, buffer, MAX_PATH));
}

TEST(scheme_registration, writes_the_three_keys_with_the_plain_program_path) {
    fw::win32::win32_os os;
    auto program = os.current_executable();
    ASSERT_TRUE(program) << program.message();
    ASSERT_TRUE(os.register_url_scheme("com.zuvojourneys.app", "zuvo-desktop", *program));

    const std::wstring key = L"Software\\Classes\\zuvo-desktop";
    const std::wstring path = module_path();
    // The expectations below use this path as the plain form, so it must not carry the verbatim
    // prefix itself.
    ASSERT_FALSE(path.starts_with(L"\\\\?\\"));
    // A null name reads the key's default value.
    EXPECT_EQ(registry_text(key, nullptr), L"URL:com.zuvojourneys.app protocol");
    // An empty text is expected here, not an absent value: the value must exist for Windows to
    // treat the key as a URL scheme.
    EXPECT_EQ(registry_text(key, L"URL Protocol"), L"");
    EXPECT_EQ(registry_text(key + L"\\DefaultIcon", nullptr), path + L",0");
    EXPECT_EQ(registry_text(key + L"\\shell\\open\\command", nullptr), L"\"" + path + L"\" \"%1\"");
}

TEST(scheme_registration, is_rewritten_to_the_program_that_ran_last) {
    fw::win32::win32_os os;
    ASSERT_TRUE(os.register_url_scheme("com.zuvojourneys.app", "zuvo-moved", L"C:\\Old Place\\zuvo-desktop.exe"));
    // The same scheme is registered again with another path, this time with the verbatim prefix,
    // which must be gone from both values read below.
    ASSERT_TRUE(os.register_url_scheme("com.zuvojourneys.app", "zuvo-moved", L"\\\\?\\C:\\New Place\\zuvo-desktop.exe"));
    EXPECT_EQ(registry_text(L"Software\\Classes\\zuvo-moved\\shell\\open\\command", nullptr),
              L"\"C:\\New Place\\zuvo-desktop.exe\" \"%1\"");
    EXPECT_EQ(registry_text(L"Software\\Classes\\zuvo-moved\\DefaultIcon", nullptr), L"C:\\New Place\\zuvo-desktop.exe,0");
}

TEST(opener, a_link_reaches_the_program_registered_for_its_scheme_as_its_one_argument) {
    const auto folder = fresh_folder("opener");
    const auto records = folder / "records.txt";
    set_environment(L"ZUVO_RECORD_FILE", records);
    fw::win32::win32_os os;
    const auto recorder = program_folder() / "win32_recorder.exe";
    ASSERT_TRUE(os.register_url_scheme("com.zuvojourneys.app", "zuvo-record", recorder));
    ASSERT_TRUE(merge_user_class_into_classes_root(L"zuvo-record"));

    // The ampersand and the "%20" check that the link is neither cut nor decoded on its way
    // through the shell.
    const std::string link = "zuvo-record://trip?id=7&note=a%20b";
    ASSERT_TRUE(os.open_with_default_handler(link));
    // The recorder is started by the shell and runs on its own, so its record is awaited before
    // the variable is cleared.
    const auto seen = wait_for_records(records, 1);
    set_environment(L"ZUVO_RECORD_FILE", {});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].arguments, (std::vector<std::string>{fw::win32::narrow(recorder.wstring()), link}));
}

}  // namespace
}  // namespace zuvo::win32_test
