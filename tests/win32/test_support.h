#pragma once
// What the Windows tests and their helper programs share: finding the programs, starting them,
// and the record files that helpers write (one line per field, each value hex-encoded so that
// every byte, an empty text and U+FFFD included, arrives exactly).
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace zuvo::win32_test {

// The folder that holds this program, zuvo-desktop.exe and the helpers.
std::filesystem::path program_folder();

struct record {
    std::string working_folder;
    std::string command_line;
    std::vector<std::string> arguments;
};

// Writes whole records to the file named by the environment variable ZUVO_RECORD_FILE
// (appended, each record ended by "end").
void append_record(const record& entry);
std::vector<record> read_records(const std::filesystem::path& file);

// Waits until `file` holds at least `count` records.
std::vector<record> wait_for_records(const std::filesystem::path& file, std::size_t count,
                                     std::chrono::milliseconds patience = std::chrono::seconds(20));

struct started_process {
    HANDLE process = nullptr;
    started_process() = default;
    started_process(started_process&& other) noexcept : process(std::exchange(other.process, nullptr)) {}
    started_process& operator=(started_process&&) = delete;
    // A process still running is ended, and waited for, so that it leaves nothing behind.
    ~started_process();
    // The exit code, or nothing if it has not ended within `patience`.
    std::optional<DWORD> wait(std::chrono::milliseconds patience);
};

struct start_options {
    std::filesystem::path error_file;      // standard error goes here when set
    std::filesystem::path working_folder;  // the test's own when empty
};

// Starts `command_line` (UTF-16, exactly as given).
started_process start(const std::wstring& command_line, const start_options& options = {});

void set_environment(const wchar_t* name, const std::filesystem::path& value);

// Windows shows the current user's Software\Classes merged into HKEY_CLASSES_ROOT, which is
// where the Windows shell looks up a scheme's handler; Wine does not merge them. Tests that open
// links copy a registration there, standing in for that merge.
bool merge_user_class_into_classes_root(const std::wstring& scheme);

std::wstring quoted(const std::filesystem::path& program);

// A fresh, empty folder for one test.
std::filesystem::path fresh_folder(const std::string& name);

std::string read_file(const std::filesystem::path& file);

}  // namespace zuvo::win32_test
