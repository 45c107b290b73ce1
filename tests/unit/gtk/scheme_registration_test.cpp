// The per-user scheme registration against real files in a private XDG layout: each start opens
// every file it looks at once at most, and a start that finds everything as it should be writes
// nothing. The kernel tells which files were opened (inotify), whichever code path opened them.
#include "framework/gtk/scheme_registration.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <ostream>
#include <map>
#include <string>
#include <vector>

#include "helpers/temp_folder.h"

namespace zuvo::fw::gtk {
namespace {

using testing::temp_folder;
using testing::write_bytes;

constexpr const char* identifier = "com.zuvojourneys.app";
constexpr const char* scheme = "zuvo-desktop";
constexpr const char* entry_name = "com.zuvojourneys.app.desktop";

// What happened to the files of the watched folders: opens and writes (a new file created or
// renamed into place) by name. Closes are watched too so that two reads in a row are two opens:
// the kernel merges an event into an identical one not yet read.
class file_events {
public:
    explicit file_events(const std::vector<std::filesystem::path>& folders) : fd_(inotify_init1(IN_NONBLOCK)) {
        for (const auto& folder : folders) {
            const int watch = inotify_add_watch(fd_, folder.c_str(),
                                                IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO);
            if (watch >= 0) folders_[watch] = folder;
        }
    }
    ~file_events() { ::close(fd_); }
    file_events(const file_events&) = delete;
    file_events& operator=(const file_events&) = delete;

    bool watching(std::size_t count) const { return fd_ >= 0 && folders_.size() == count; }

    // Reads the events so far: each path's opens and writes.
    void collect() {
        alignas(inotify_event) std::array<char, 64 * 1024> buffer;
        for (;;) {
            const ssize_t length = ::read(fd_, buffer.data(), buffer.size());
            if (length <= 0) return;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                if (event->len > 0) {
                    const auto path = folders_[event->wd] / event->name;
                    if (event->mask & IN_OPEN) ++opens[path];
                    if (event->mask & (IN_CREATE | IN_MOVED_TO)) ++writes[path];
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    std::map<std::filesystem::path, int> opens;
    std::map<std::filesystem::path, int> writes;

private:
    int fd_;
    std::map<int, std::filesystem::path> folders_;
};

struct layout {
    temp_folder root;
    xdg_folders folders{root / "data", root / "config", {root / "system"}};
    std::filesystem::path applications = folders.data_home / "applications";
    std::filesystem::path entry = applications / entry_name;
    std::filesystem::path mimeapps = folders.config_home / "mimeapps.list";
    std::filesystem::path system_applications = folders.system_data[0] / "applications";

    layout() {
        for (const auto& folder : {applications, folders.config_home, system_applications})
            std::filesystem::create_directories(folder);
    }

    scheme_registration registration() const {
        return {identifier, scheme, root / "program" / "zuvo-desktop", "ZUVO", {}};
    }
};

// How the files stand before the start that is watched.
enum class before { nothing, an_earlier_start, an_older_entry_and_another_default, a_packaged_entry };

void prepare(const layout& files, before state) {
    switch (state) {
    case before::nothing:
        break;
    case before::an_earlier_start:
        ASSERT_TRUE(register_scheme_for_user(files.registration(), files.folders));
        break;
    case before::an_older_entry_and_another_default:
        // Ours, written for another scheme too; the user's default for the scheme is someone else's.
        write_bytes(files.entry, "[Desktop Entry]\nType=Application\nName=ZUVO\nExec=/old/zuvo-desktop %u\n"
                                 "MimeType=x-scheme-handler/zuvo-old;\nX-Zuvo-Per-User-Registration=true\n");
        write_bytes(files.mimeapps, "[Default Applications]\nx-scheme-handler/zuvo-desktop=other.desktop\n"
                                    "x-scheme-handler/https=browser.desktop\n");
        break;
    case before::a_packaged_entry:
        ASSERT_TRUE(register_scheme_for_user(files.registration(), files.folders));
        write_bytes(files.system_applications / entry_name,
                    "[Desktop Entry]\nType=Application\nName=ZUVO\nExec=/usr/bin/true %u\n"
                    "MimeType=x-scheme-handler/zuvo-desktop;\n");
        break;
    }
}

struct start_case {
    const char* name;
    before state;
    int entry_opens;      // the per-user entry
    int mimeapps_opens;   // the user's defaults
    bool writes_nothing;  // no file created or renamed into place
};

const start_case start_cases[] = {
    {"first_start", before::nothing, 0, 0, false},
    {"start_after_an_earlier_one", before::an_earlier_start, 1, 1, true},
    {"start_over_an_older_entry_and_another_default", before::an_older_entry_and_another_default, 1, 1, false},
    {"start_beside_a_packaged_entry", before::a_packaged_entry, 1, 1, true},
};

void PrintTo(const start_case& start, std::ostream* out) { *out << start.name; }

class registration_start : public ::testing::TestWithParam<start_case> {};

TEST_P(registration_start, opens_each_file_once_at_most) {
    const auto& expected = GetParam();
    layout files;
    prepare(files, expected.state);
    file_events events({files.applications, files.folders.config_home, files.system_applications});
    ASSERT_TRUE(events.watching(3));

    auto registered = register_scheme_for_user(files.registration(), files.folders);
    ASSERT_TRUE(registered) << registered.message();
    events.collect();

    for (const auto& [path, count] : events.opens) EXPECT_LE(count, 1) << path;
    EXPECT_EQ(events.opens[files.entry], expected.entry_opens);
    EXPECT_EQ(events.opens[files.mimeapps], expected.mimeapps_opens);
    if (expected.writes_nothing) EXPECT_TRUE(events.writes.empty()) << events.writes.begin()->first;
    else EXPECT_FALSE(events.writes.empty());
}

INSTANTIATE_TEST_SUITE_P(scheme_registration, registration_start, ::testing::ValuesIn(start_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zuvo::fw::gtk
