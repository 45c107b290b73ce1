/*
 * Checks how the command lines for the two installer kinds are built, as plain strings and without
 * starting anything. Single arguments are quoted first, by different rules for NSIS and for an MSI
 * property, and then whole parameter lines are compared for the same request in both forms. The
 * NSIS quoting is also read back through the Windows splitting rules.
 */
#include "src/update/installer_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text/windows_command_line.h"

namespace {

using namespace zuvo::update;

TEST(installer_command, quote_nsis_argument) {
    struct row {
        std::string argument;
        std::string quoted;
    };
    // Empty text, a space, a tab or a leading slash calls for quotes; a quote character alone is
    // only escaped. Backslashes are doubled only in front of a quote, including the closing one: n
    // of them before an inner quote become 2n + 1.
    const row rows[] = {
        {"", R"("")"},
        {"plain", "plain"},
        {"zuvo-desktop://open?path=/trips", R"("zuvo-desktop://open?path=/trips")"},
        {"two words", R"("two words")"},
        {"tab\there", "\"tab\there\""},
        {R"(C:\My Files\)", R"("C:\My Files\\")"},
        {R"(C:\dir\)", R"(C:\dir\)"},           // not quoted: trailing backslashes stay single
        {R"(say"hi)", R"(say\"hi)"},
        {R"(a\"b)", R"(a\\\"b)"},               // one backslash before a quote becomes three
        {R"(a\\"b)", R"(a\\\\\"b)"},            // two become five
        {R"(/S)", R"("/S")"},
        {R"(a "b" \c\\)", R"("a \"b\" \c\\\\")"},
        {R"(\\server\share)", R"(\\server\share)"},
    };
    for (const auto& r : rows) EXPECT_EQ(quote_nsis_argument(r.argument), r.quoted) << r.argument;
}

TEST(installer_command, nsis_quoting_survives_the_command_line_rules) {
    // What the setup program reads back must be the argument given.
    const std::vector<std::string> arguments = {
        "", "plain", "zuvo-desktop://open?path=/trips", R"(C:\My Files\)", R"(a\"b)", R"(x "y" z)", R"(\\\")", "a\tb",
    };
    for (const auto& argument : arguments) {
        const auto read_back = zuvo::text::split_windows_command_line("/ARGS " + quote_nsis_argument(argument));
        // "/ARGS" is the first word, so the count must be 2: an empty argument that vanished would
        // give 1, and one that broke at a space would give more.
        ASSERT_EQ(read_back.size(), 2u) << argument;
        EXPECT_EQ(read_back[1], argument);
    }
}

TEST(installer_command, quote_msi_property) {
    struct row {
        std::string argument;
        std::string quoted;
    };
    // The value ends up inside a quoted property, so each surrounding quote is written twice and a
    // quote in the text four times. Only an argument that starts with "-" is split, at its first
    // "=", and then just the value is quoted: "-a=b=c d" quotes "b=c d", whereas "k=a b" is quoted
    // whole. A tab alone needs no quotes.
    const row rows[] = {
        {"", R"("""")"},
        {"plain", "plain"},
        {"zuvo-desktop://open?path=/trips", "zuvo-desktop://open?path=/trips"},
        {"-k=a b", R"(-k=""a b"")"},
        {"-k=v", "-k=v"},
        {"a b", R"(""a b"")"},
        {"k=a b", R"(""k=a b"")"},
        {"-flag value", R"(""-flag value"")"},
        {R"(say"hi)", R"(""say""""hi"")"},
        {R"(-k="q")", R"(-k=""""""q"""""")"},
        {"-a=b=c d", R"(-a=""b=c d"")"},
        {"tab\tonly", "tab\tonly"},
    };
    for (const auto& r : rows) EXPECT_EQ(quote_msi_property(r.argument), r.quoted) << r.argument;
}

TEST(installer_command, parameter_lines) {
    struct row {
        std::string name;
        installer_request request;
        std::string nsis;
        std::string msi;
    };
    const std::string msi_path = R"(C:\Temp\ZUVO-3.0.0-updater-x7Qa2Z\ZUVO-3.0.0-installer.msi)";
    // Each request goes through both builders. Without a relaunch, the relaunch flags and the
    // arguments disappear together. The installer's own arguments go in unquoted, last for NSIS
    // but before AUTOLAUNCHAPP for MSI.
    const row rows[] = {
        {"passive, no arguments", {install_mode::passive, true, {}, {}}, "/P /UPDATE /R /ARGS",
         "/i \"" + msi_path + "\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\""},
        {"passive, a deep link", {install_mode::passive, true, {"zuvo-desktop://open?path=/trips"}, {}},
         R"(/P /UPDATE /R /ARGS "zuvo-desktop://open?path=/trips")",
         "/i \"" + msi_path + "\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"zuvo-desktop://open?path=/trips\""},
        {"passive, two arguments", {install_mode::passive, true, {R"(C:\My Files\)", "-k=a b", ""}, {}},
         R"(/P /UPDATE /R /ARGS "C:\My Files\\" "-k=a b" "")",
         "/i \"" + msi_path + "\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\"\"C:\\My Files\\\"\" -k=\"\"a b\"\" \"\"\"\"\""},
        {"quiet", {install_mode::quiet, true, {"x"}, {}}, "/S /UPDATE /R /ARGS x",
         "/i \"" + msi_path + "\" /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"x\""},
        {"basic UI: no /R", {install_mode::basic_ui, true, {"x"}, {}}, "/UPDATE /ARGS x",
         "/i \"" + msi_path + "\" /qb+ /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"x\""},
        {"no relaunch", {install_mode::passive, false, {"x"}, {}}, "/P /UPDATE",
         "/i \"" + msi_path + "\" /passive /promptrestart"},
        {"installer arguments, unquoted", {install_mode::passive, true, {"x"}, {"/D=C:\\Program Files\\Z", "-v"}},
         R"(/P /UPDATE /R /ARGS x /D=C:\Program Files\Z -v)",
         "/i \"" + msi_path + "\" /passive /promptrestart /D=C:\\Program Files\\Z -v AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"x\""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(nsis_parameters(r.request), r.nsis) << r.name;
        EXPECT_EQ(msi_parameters(msi_path, r.request), r.msi) << r.name;
    }
}

TEST(installer_command, msiexec_file) {
    EXPECT_EQ(msiexec_file(std::string(R"(C:\Windows)")), R"(C:\Windows\System32\msiexec.exe)");
    // With no system folder known, the bare name leaves finding the program to the system.
    EXPECT_EQ(msiexec_file(std::nullopt), "msiexec.exe");
}

}  // namespace
