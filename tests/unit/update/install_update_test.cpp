/*
 * Checks the way from downloaded bytes to a started installer: the first bytes decide the package
 * kind, a fresh work folder is made, the installer is written or unpacked into it, and then it is
 * launched. The lower steps are tested one at a time before install_update runs them together.
 * Nothing is really started, because the environment passed in replaces the launch, the pre-exit
 * step and the process exit with functions that append to one shared record. The tests then
 * compare that record, in order, with what is left in a temporary folder. A failure at any step
 * must leave that folder empty and the process running.
 */
#include "src/update/install_update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "helpers/temp_folder.h"
#include "src/update/package_kind.h"
#include "src/update/work_folder.h"
#include "src/update/zip_extract.h"
#include "zip_builder.h"

namespace {

using namespace zuvo::update;
namespace fs = std::filesystem;

// Every path under `root`, relative to it.
std::set<std::string> listing(const fs::path& root) {
    // The set is sorted and a folder's path sorts before the paths inside it, so with a single
    // work folder *begin() is that folder. The install tests rely on this.
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // generic_string writes "/" on every platform, so the expected lists can be plain
        // literals.
        out.insert(fs::relative(entry.path(), root).generic_string());
    }
    return out;
}

// All three hooks append to the same list, which is what lets a test check their order relative to
// each other.
struct launch_record {
    std::vector<std::string> calls;  // in order: "pre_exit", "launch <file> | <parameters>", "exit <code>"
    bool launch_fails = false;
};

// The lambdas hold a reference to the record, which must outlive the environment. Without a
// systemroot the msiexec command is expected to be a bare file name.
install_environment environment_for(const fs::path& temp, launch_record& record, std::optional<std::string> systemroot = {}) {
    install_environment env;
    env.temp_dir = temp;
    env.systemroot = std::move(systemroot);
    env.launch_installer = [&record](const std::string& file, const std::string& parameters) -> zuvo::result<void> {
        // Recorded before the failure is decided, so an attempt that fails leaves a trace too.
        record.calls.push_back("launch " + file + " | " + parameters);
        if (record.launch_fails) return zuvo::fail("no application is associated with the installer");
        return {};
    };
    env.pre_exit = [&record] { record.calls.push_back("pre_exit"); };
    // Only records the code and returns, unlike a real exit, so install_update comes back and the
    // test can look at the result.
    env.exit_process = [&record](int code) { record.calls.push_back("exit " + std::to_string(code)); };
    return env;
}

// The first of the arguments is the running program's own path, which is not handed on to the
// relaunched program: {"p"} therefore stands for a start without arguments.
update_offer offer_for(std::vector<std::string> arguments) {
    update_offer offer{"2.9.0", "3.0.0", "https://h/p", "c2ln", {}};
    offer.settings.product_name = "ZUVO";
    offer.settings.current_arguments = std::move(arguments);
    return offer;
}

// All 8 bytes are needed to recognise the kind; the table below expects the first 7 alone to be
// unknown.
const std::string msi_magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

TEST(package_kind, first_bytes_decide) {
    struct row {
        std::string bytes;
        package_kind kind;
    };
    // The explicit lengths keep zero bytes such as the one after "MZ\x90", where a plain literal
    // would end. "PK" alone is not enough: the two bytes after it decide, and "PK00" counts only
    // when a whole "PK\x03\x04" follows, so 8 bytes pass and the same text cut to 7 does not. "MZ"
    // needs nothing after it, but case matters.
    const row rows[] = {
        {std::string("PK\x03\x04", 4), package_kind::zip_archive},
        {std::string("PK\x05\x06rest", 8), package_kind::zip_archive},
        {std::string("PK\x07\x08", 4), package_kind::zip_archive},
        {std::string("PK00PK\x03\x04", 8), package_kind::zip_archive},
        {std::string("PK00PK\x03", 7), package_kind::unknown},
        {std::string("PK\x01\x02", 4), package_kind::unknown},
        {"PK", package_kind::unknown},
        {"MZ", package_kind::nsis_setup},
        {std::string("MZ\x90\x00", 4), package_kind::nsis_setup},
        {msi_magic, package_kind::msi_package},
        {msi_magic.substr(0, 7), package_kind::unknown},
        {"M", package_kind::unknown},
        {"", package_kind::unknown},
        {"mz", package_kind::unknown},
        {"#!/bin/sh", package_kind::unknown},
    };
    // PrintToString escapes the unprintable bytes, so a failing row can be told from the others.
    for (const auto& r : rows) EXPECT_EQ(recognise_package(r.bytes), r.kind) << testing::PrintToString(r.bytes);
}

TEST(work_folder, name_form_and_redraws) {
    zuvo::testing::temp_folder temp;
    auto folder = create_work_folder(temp.path(), "ZUVO", "3.0.0");
    ASSERT_TRUE(folder.ok()) << folder.message();
    const std::string name = folder->filename().string();
    // The fixed part has 19 characters and the random part 6, so the name has 25.
    ASSERT_EQ(name.size(), std::string("ZUVO-3.0.0-updater-").size() + 6);
    EXPECT_TRUE(name.starts_with("ZUVO-3.0.0-updater-"));
    // The cast is needed because isalnum is undefined for a negative char.
    for (const char c : name.substr(name.size() - 6)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
    EXPECT_TRUE(fs::is_directory(*folder));

    // A name that exists is drawn again.
    std::vector<std::string> draws = {"aaaaaa", "aaaaaa", "bbbbbb"};
    std::size_t next = 0;
    // Hands out the list one by one and counts the calls. The first folder uses draws[0]; the
    // second meets "aaaaaa" again at draws[1], finds it taken and settles on draws[2], so three
    // calls are made in all.
    auto draw = [&] { return draws[next++]; };
    ASSERT_TRUE(create_work_folder(temp.path(), "ZUVO", "3.0.0", draw).ok());
    auto again = create_work_folder(temp.path(), "ZUVO", "3.0.0", draw);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->filename(), "ZUVO-3.0.0-updater-bbbbbb");
    EXPECT_EQ(next, 3u);

    // Every draw taken: it gives up after the limit.
    int draws_made = 0;
    // The folder for "aaaaaa" exists from the step above, so each draw collides. The count must
    // match the limit exactly, which also shows that the loop ends.
    auto always_taken = [&] { ++draws_made; return std::string("aaaaaa"); };
    EXPECT_FALSE(create_work_folder(temp.path(), "ZUVO", "3.0.0", always_taken).ok());
    EXPECT_EQ(draws_made, work_folder_max_draws);
}

TEST(work_folder, installer_files_are_created_new) {
    zuvo::testing::temp_folder temp;
    ASSERT_TRUE(write_new_file(temp / "a.exe", "MZ1").ok());
    // The second write must fail and leave the first content alone, so a file that is already in
    // the folder is neither replaced nor truncated.
    EXPECT_FALSE(write_new_file(temp / "a.exe", "MZ2").ok());
    EXPECT_EQ(zuvo::testing::read_file(temp / "a.exe"), "MZ1");
}

TEST(zip_entry_names, unsafe_names_are_refused) {
    struct row {
        std::string name;
        std::vector<std::string> components;  // empty when refused
    };
    // Both slashes separate components whatever the platform, and "." and empty components drop
    // out, so "./a//b" gives a and b. Dots matter only when a component is exactly ".." or ends in
    // one. Windows device names are refused in any case and with any extension, but only as the
    // whole stem: "nul.txt" is refused while "CONFIG.exe" and "COM10" pass. A colon is refused
    // anywhere, since on Windows it can mark a drive or a file stream.
    const row rows[] = {
        {"setup.exe", {"setup.exe"}},
        {"dir/setup.exe", {"dir", "setup.exe"}},
        {"dir\\setup.exe", {"dir", "setup.exe"}},
        {"./a//b", {"a", "b"}},
        {"a..b/c...d", {"a..b", "c...d"}},
        {"CONFIG.exe", {"CONFIG.exe"}},
        {"COM10", {"COM10"}},
        {"../evil", {}},
        {"a/../../x", {}},
        {"a\\..\\x", {}},
        {"..", {}},
        {"/abs", {}},
        {"\\abs", {}},
        {"C:evil", {}},
        {"C:/evil", {}},
        {"dir/C:evil", {}},
        {"file.txt:stream", {}},
        {"NUL", {}},
        {"nul.txt", {}},
        {"dir/con", {}},
        {"COM1.log", {}},
        {"lpt9", {}},
        {"trailing.", {}},
        {"trailing ", {}},
        {"a<b", {}},
        {"a*b", {}},
        {std::string("a\x01", 2), {}},
        {"", {}},
    };
    for (const auto& r : rows) {
        auto components = safe_entry_components(r.name);
        // An accepted name has at least one component, so an empty list can stand for a refusal.
        if (r.components.empty()) {
            EXPECT_FALSE(components.ok()) << r.name;
        } else {
            ASSERT_TRUE(components.ok()) << r.name << ": " << components.message();
            EXPECT_EQ(*components, r.components) << r.name;
        }
    }
}

TEST(zip_extraction, unsafe_archives_write_nothing) {
    const std::vector<std::string> evil_names = {"../evil", "/abs", "C:evil", "a/../../x", "sub\\..\\..\\x", "NUL"};
    for (const auto& evil : evil_names) {
        zuvo::testing::temp_folder temp;
        // The target lies one level below the temporary folder, so an entry that climbs out of it
        // lands where the listing still sees it.
        const fs::path work = temp / "work";
        fs::create_directory(work);
        // The safe entries come first, so a writer that checks names one by one would have
        // written them already.
        const std::string archive = zuvo::testing::build_zip({{"setup.exe", "MZ"}, {"sub/readme.txt", "r"}, {evil, "pwned"}});
        // The limit is far above the few bytes in the archive, so the name is the only reason left
        // to refuse it.
        auto extracted = extract_archive(archive, work, 1 << 20);
        EXPECT_FALSE(extracted.ok()) << evil;
        EXPECT_EQ(listing(temp.path()), (std::set<std::string>{"work"})) << evil;
    }
}

// Every entry's uncompressed size, in its local and its central header, changed to `size`: what a
// hostile archive may declare.
std::string with_declared_sizes(std::string archive, std::uint32_t size) {
    // Writes the size as four little-endian bytes at a fixed distance from each place where the
    // signature occurs: 64 becomes 40 00 00 00. The search is textual, so the contents of the
    // entries must not contain a signature themselves.
    const auto patch = [&archive, size](std::string_view signature, std::size_t offset) {
        for (auto at = archive.find(signature); at != std::string::npos; at = archive.find(signature, at + 4)) {
            for (int i = 0; i < 4; ++i) archive[at + offset + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    };
    // In the zip format the uncompressed size is at offset 22 of a local header and 24 of a
    // central one. Both are changed, so that the two headers agree with each other.
    patch(std::string_view("PK\x03\x04", 4), 22);
    patch(std::string_view("PK\x01\x02", 4), 24);
    return archive;
}

TEST(zip_extraction, declared_sizes_are_checked_against_the_limit_before_anything_is_read) {
    struct row {
        std::string archive;
        std::size_t limit;
        bool extracted;
    };
    const std::string two_of_ten = zuvo::testing::build_zip({{"setup.exe", "MZ34567890"}, {"data.bin", "0123456789"}});
    // The limit is inclusive and applies to the sum: 10 + 10 bytes fit into 20 but not into 19.
    // The third row declares 4294967280 bytes for an entry that holds two.
    const row rows[] = {
        {two_of_ten, 20, true},
        {two_of_ten, 19, false},  // the two together pass the limit
        {with_declared_sizes(zuvo::testing::build_zip({{"setup.exe", "MZ"}}), 0xFFFFFFF0u), std::size_t{1} << 20, false},
        // Declared within the limit but not what the entry holds: refused when read.
        {with_declared_sizes(zuvo::testing::build_zip({{"setup.exe", "MZ"}}), 64), std::size_t{1} << 20, false},
    };
    for (const auto& r : rows) {
        zuvo::testing::temp_folder temp;
        const fs::path work = temp / "work";
        fs::create_directory(work);
        auto extracted = extract_archive(r.archive, work, r.limit);
        EXPECT_EQ(extracted.ok(), r.extracted) << r.limit << (extracted.ok() ? "" : ": " + extracted.message());
        if (!r.extracted && r.limit == 19) {
            // The message names the entry at which the running total passes the limit: setup.exe
            // brings it to 10, data.bin to 20.
            EXPECT_EQ(extracted.message(), "refusing archive entry `data.bin`: the archive unpacks to more than 19 bytes");
        }
        if (!r.extracted) {
            // Holds for the last row too, where the sizes look acceptable and the mismatch shows
            // only while reading, so that failure must leave no partial file behind.
            EXPECT_TRUE(fs::is_empty(work)) << r.limit;
        }
    }
}

TEST(zip_extraction, extracts_names_and_contents) {
    zuvo::testing::temp_folder temp;
    // "docs/" is an entry for the folder itself, while "bin" has none and must be created for the
    // file in it. The entry without content must still give a file.
    const std::string archive = zuvo::testing::build_zip(
        {{"docs/", ""}, {"docs/readme.txt", "read me"}, {"bin\\tool.dll", "dll"}, {"setup.exe", "MZ setup"}, {"empty", ""}});
    ASSERT_TRUE(extract_archive(archive, temp.path(), 1 << 20).ok());
    EXPECT_EQ(listing(temp.path()),
              (std::set<std::string>{"docs", "docs/readme.txt", "bin", "bin/tool.dll", "setup.exe", "empty"}));
    EXPECT_EQ(zuvo::testing::read_file(temp / "docs/readme.txt"), "read me");
    EXPECT_EQ(zuvo::testing::read_file(temp / "setup.exe"), "MZ setup");

    // Starts like a zip but has no directory of entries, so the first bytes alone do not make an
    // archive acceptable.
    EXPECT_FALSE(extract_archive("PK\x03\x04 not really a zip", temp.path(), 1 << 20).ok());
}

TEST(install_update, nsis_setup_written_and_started_with_the_relaunch_arguments) {
    struct row {
        std::vector<std::string> arguments;
        std::string parameters;
    };
    const row rows[] = {
        {{"/opt/zuvo/zuvo-desktop"}, "/P /UPDATE /R /ARGS"},
        {{"/opt/zuvo/zuvo-desktop", "zuvo-desktop://open?path=/trips"}, R"(/P /UPDATE /R /ARGS "zuvo-desktop://open?path=/trips")"},
    };
    for (const auto& r : rows) {
        zuvo::testing::temp_folder temp;
        launch_record record;
        const std::string package = "MZ\x90 setup program";
        ASSERT_TRUE(install_update(offer_for(r.arguments), package, environment_for(temp.path(), record)).ok());

        const auto made = listing(temp.path());
        // Exactly the work folder and the installer in it, with no temporary files beside them.
        ASSERT_EQ(made.size(), 2u);
        const fs::path folder = temp / *made.begin();
        EXPECT_TRUE(folder.filename().string().starts_with("ZUVO-3.0.0-updater-"));
        const fs::path installer = folder / "ZUVO-3.0.0-installer.exe";
        EXPECT_EQ(zuvo::testing::read_file(installer), package);
        // pre_exit must come before the launch, and the exit with code 0 only after the launch has
        // succeeded.
        EXPECT_EQ(record.calls, (std::vector<std::string>{"pre_exit", "launch " + installer.string() + " | " + r.parameters,
                                                           "exit 0"}));
    }
}

TEST(install_update, msi_goes_through_msiexec) {
    zuvo::testing::temp_folder temp;
    launch_record record;
    const std::string package = msi_magic + "msi body";
    // After the program's own path come an option whose value has a space and an empty argument,
    // the two that need quoting inside the MSI property.
    auto offer = offer_for({"/opt/zuvo/zuvo-desktop", "-k=a b", ""});
    ASSERT_TRUE(install_update(offer, package, environment_for(temp.path(), record, std::string("C:\\Windows"))).ok());
    const fs::path folder = temp / *listing(temp.path()).begin();
    const fs::path msi = folder / "ZUVO-3.0.0-installer.msi";
    EXPECT_EQ(zuvo::testing::read_file(msi), package);
    ASSERT_EQ(record.calls.size(), 3u);
    // The whole property value stands in quotes, so each quote inside it is doubled: the option
    // becomes -k=""a b"" and the empty argument becomes four quotes in a row, followed by the one
    // that closes the value.
    EXPECT_EQ(record.calls[1], "launch C:\\Windows\\System32\\msiexec.exe | /i \"" + msi.string() +
                                   "\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"-k=\"\"a b\"\" \"\"\"\"\"");

    launch_record without_root;
    // Runs in the same temporary folder and makes a second work folder there, so only the start of
    // the command is compared and not the path.
    ASSERT_TRUE(install_update(offer, package, environment_for(temp.path(), without_root)).ok());
    EXPECT_TRUE(without_root.calls[1].starts_with("launch msiexec.exe | /i "));
}

TEST(install_update, zip_installs_through_the_top_level_installer) {
    zuvo::testing::temp_folder temp;
    launch_record record;
    // The installer is not the first entry, so it has to be found by its extension and not by its
    // position.
    const std::string archive = zuvo::testing::build_zip({{"readme.txt", "r"}, {"setup.exe", "MZ inside"}});
    ASSERT_TRUE(install_update(offer_for({"/opt/zuvo/zuvo-desktop"}), archive, environment_for(temp.path(), record)).ok());
    const fs::path folder = temp / *listing(temp.path()).begin();
    ASSERT_EQ(record.calls.size(), 3u);
    // The unpacked file is started where it lies, under its own name, and not copied to the name
    // used for a bare setup program.
    EXPECT_EQ(record.calls[1], "launch " + (folder / "setup.exe").string() + " | /P /UPDATE /R /ARGS");

    // An ".msi" at the top level goes through msiexec.
    launch_record msi_record;
    const std::string msi_archive = zuvo::testing::build_zip({{"ZUVO.msi", msi_magic}});
    ASSERT_TRUE(install_update(offer_for({"p"}), msi_archive, environment_for(temp.path(), msi_record)).ok());
    EXPECT_TRUE(msi_record.calls[1].starts_with("launch msiexec.exe | /i \"")) << msi_record.calls[1];
}

TEST(install_update, failures_start_nothing_and_leave_no_folder) {
    struct row {
        std::string name;
        std::string package;
        bool launch_fails;
        std::string expected;
    };
    // An empty expected message means that only the failure is checked and not its wording. The
    // empty archive is 22 bytes long: a 4-byte signature and 18 zero bytes.
    const row rows[] = {
        {"installer in a sub-folder", zuvo::testing::build_zip({{"sub/setup.exe", "MZ"}}), false,
         "binary for the current target not found in the archive"},
        {"extension is not exactly exe", zuvo::testing::build_zip({{"setup.EXE", "MZ"}, {"setup.exe.txt", "MZ"}}), false,
         "binary for the current target not found in the archive"},
        // An archive with no entries is just its end record (libzip writes no file for one).
        {"empty archive", std::string("PK\x05\x06", 4) + std::string(18, '\0'), false,
         "binary for the current target not found in the archive"},
        {"unsafe entry", zuvo::testing::build_zip({{"setup.exe", "MZ"}, {"../evil", "x"}}), false, ""},
        {"unknown format", "#!/bin/sh\n", false, "invalid updater binary format"},
        {"one byte", "M", false, "invalid updater binary format"},
        {"nothing", "", false, "invalid updater binary format"},
        {"the installer cannot be started", "MZ", true, "no application is associated with the installer"},
    };
    for (const auto& r : rows) {
        zuvo::testing::temp_folder temp;
        launch_record record;
        record.launch_fails = r.launch_fails;
        auto installed = install_update(offer_for({"p"}), r.package, environment_for(temp.path(), record));
        ASSERT_FALSE(installed.ok()) << r.name;
        if (!r.expected.empty()) {
            EXPECT_EQ(installed.message(), r.expected) << r.name;
        }
        // Covers the failed launch as well: by then the installer has been written, so its folder
        // must be removed again.
        EXPECT_TRUE(listing(temp.path()).empty()) << r.name;
        // No exit may be requested after a failure, as the running program has to stay up to
        // report it.
        for (const auto& call : record.calls) EXPECT_FALSE(call.starts_with("exit")) << r.name;
        // The other rows fail before the installer is ready, so not even pre_exit may have run.
        // The launch failure is left out because its attempt is recorded.
        if (!r.launch_fails) {
            EXPECT_TRUE(record.calls.empty()) << r.name;
        }
    }
}

}  // namespace
