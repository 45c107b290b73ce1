// The Windows registry values of a scheme registration.
#include <gtest/gtest.h>

#include "framework/win32/rules/registry_entries.h"

namespace zuvo::fw::win32 {
namespace {

// Compares the registry values worked out for a scheme, and the program path stored in them, with
// literal expectations. The registration is a list of key, value name and text, compared as a
// whole, so order and count matter as well as content. An empty value name stands for the key's
// default value.
TEST(windows_scheme_registration, writes_the_three_keys_for_the_scheme) {
    const std::vector<registry_value> expected = {
        {"Software\\Classes\\zuvo-desktop", "", "URL:com.zuvojourneys.app protocol"},
        {"Software\\Classes\\zuvo-desktop", "URL Protocol", ""},
        {"Software\\Classes\\zuvo-desktop\\DefaultIcon", "", "C:\\Program Files\\ZUVO\\zuvo-desktop.exe,0"},
        {"Software\\Classes\\zuvo-desktop\\shell\\open\\command", "",
         "\"C:\\Program Files\\ZUVO\\zuvo-desktop.exe\" \"%1\""},
    };
    EXPECT_EQ(windows_scheme_registration("com.zuvojourneys.app", "zuvo-desktop",
                                          "\\\\?\\C:\\Program Files\\ZUVO\\zuvo-desktop.exe"),
              expected);
}

TEST(registry_program_path, drops_the_verbatim_prefix_only_where_the_path_stays_valid) {
    // With "C:\" in front, this tail makes a path of 263 characters, above the 260 of MAX_PATH, so
    // that row must keep its prefix.
    const std::string long_tail(260, 'a');
    struct row {
        std::string canonical, stored;
    };
    // A UNC path trades its prefix for two backslashes. The volume path keeps its prefix, since
    // "Volume{0123}\..." alone would be a relative path.
    const std::vector<row> rows = {
        {"\\\\?\\C:\\ZUVO\\zuvo-desktop.exe", "C:\\ZUVO\\zuvo-desktop.exe"},
        {"C:\\ZUVO\\zuvo-desktop.exe", "C:\\ZUVO\\zuvo-desktop.exe"},
        {"\\\\?\\UNC\\server\\share\\zuvo-desktop.exe", "\\\\server\\share\\zuvo-desktop.exe"},
        {"\\\\?\\C:\\" + long_tail, "\\\\?\\C:\\" + long_tail},
        {"\\\\?\\Volume{0123}\\zuvo-desktop.exe", "\\\\?\\Volume{0123}\\zuvo-desktop.exe"},
    };
    for (const auto& r : rows) EXPECT_EQ(registry_program_path(r.canonical), r.stored) << r.canonical;
}

}  // namespace
}  // namespace zuvo::fw::win32
