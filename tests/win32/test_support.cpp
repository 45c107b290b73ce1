/*
 * Runs helper programs for the tests and carries back what they saw. A test names a record file
 * with set_environment and then calls start; the child inherits the environment, so the variable
 * must be set first. In the helper, append_record adds a block of hex-encoded lines to that file,
 * and the test polls it with wait_for_records, which parses it through read_records. The remaining
 * functions prepare folders, registry keys and file contents.
 */
#include "test_support.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "framework/win32/wide_text.h"

namespace zuvo::win32_test {

namespace {

// The loop variable is unsigned so that bytes from 0x80 up give an index of 8 to 15 and not a
// negative one: 0xE9 becomes "e9".
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Takes two digits at a time and drops an odd one at the end. std::stoi throws if a pair does not
// start with a hexadecimal digit.
std::string unhex(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

std::string environment(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 4096);
    // On success the length excludes the terminating zero; for a value that does not fit it is the
    // size needed, which is above 4095. An unset variable and one that is too long both come back
    // empty.
    return length > 0 && length < 4096 ? fw::win32::narrow(std::wstring(buffer, length)) : std::string();
}

}  // namespace

std::filesystem::path program_folder() {
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

void append_record(const record& entry) {
    const std::string target = environment(L"ZUVO_RECORD_FILE");
    // Without the variable nothing is recorded, and the helper carries on.
    if (target.empty()) return;
    std::ostringstream text;
    text << "working_folder " << hex(entry.working_folder) << "\n";
    text << "command_line " << hex(entry.command_line) << "\n";
    for (const auto& argument : entry.arguments) text << "argument " << hex(argument) << "\n";
    text << "end\n";
    // One write of the whole record, so that a reader never sees half of it.
    const HANDLE file = ::CreateFileW(fw::win32::widen(target).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string bytes = text.str();
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::vector<record> read_records(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<record> records;
    // Collects fields until an "end" line moves it into the result, so a record without its "end"
    // is not returned.
    record current;
    std::string field, value;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream parts(line);
        field.clear();
        // Extraction leaves the string untouched when only the end of the line remains. Without
        // this, an empty argument would take the value of the line before it.
        value.clear();
        parts >> field >> value;
        if (field == "working_folder") current.working_folder = unhex(value);
        else if (field == "command_line") current.command_line = unhex(value);
        else if (field == "argument") current.arguments.push_back(unhex(value));
        else if (field == "end") records.push_back(std::exchange(current, record{}));
    }
    return records;
}

std::vector<record> wait_for_records(const std::filesystem::path& file, std::size_t count,
                                     std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        auto records = read_records(file);
        // When time runs out the records found so far are returned, so a caller has to check how
        // many it got. The file is read at least once, even with no patience.
        if (records.size() >= count || std::chrono::steady_clock::now() > deadline) return records;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

started_process::~started_process() {
    if (process) {
        if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process, 1);
            ::WaitForSingleObject(process, 10000);
        }
        ::CloseHandle(process);
    }
}

std::optional<DWORD> started_process::wait(std::chrono::milliseconds patience) {
    // A start that failed has no handle and gives the same empty answer as a process still
    // running.
    if (!process || ::WaitForSingleObject(process, static_cast<DWORD>(patience.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return code;
}

started_process start(const std::wstring& command_line, const start_options& options) {
    const auto& error_file = options.error_file;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE error = nullptr;
    if (!error_file.empty()) {
        // TRUE marks the handle as inheritable; the child can write to it only because
        // CreateProcessW is also told to inherit handles.
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        error = ::CreateFileW(error_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = error;
    }
    // CreateProcessW may write into its command line, so it gets a copy it can change.
    std::wstring writable = command_line;
    PROCESS_INFORMATION info{};
    started_process started;
    if (::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, error != nullptr, 0, nullptr,
                         options.working_folder.empty() ? nullptr : options.working_folder.c_str(), &startup,
                         &info)) {
        ::CloseHandle(info.hThread);
        started.process = info.hProcess;
    }
    // The child holds its own inherited handle, so closing this one does not cut off its standard
    // error.
    if (error) ::CloseHandle(error);
    return started;
}

// An empty value removes the variable. The change applies to this process and to children started
// afterwards.
void set_environment(const wchar_t* name, const std::filesystem::path& value) {
    ::SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
}

bool merge_user_class_into_classes_root(const std::wstring& scheme) {
    HKEY source = nullptr, target = nullptr;
    bool copied = false;
    // The target key is created only once the source has opened, so an unregistered scheme leaves
    // HKEY_CLASSES_ROOT as it was.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, (L"Software\\Classes\\" + scheme).c_str(), 0, KEY_READ, &source) ==
            ERROR_SUCCESS &&
        ::RegCreateKeyExW(HKEY_CLASSES_ROOT, scheme.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &target,
                          nullptr) == ERROR_SUCCESS)
        copied = ::RegCopyTreeW(source, nullptr, target) == ERROR_SUCCESS;
    if (source) ::RegCloseKey(source);
    if (target) ::RegCloseKey(target);
    return copied;
}

std::wstring quoted(const std::filesystem::path& program) { return L"\"" + program.wstring() + L"\""; }

// The name alone decides the path, so two tests that share a name would delete each other's files.
std::filesystem::path fresh_folder(const std::string& name) {
    wchar_t temp[MAX_PATH + 1];
    ::GetTempPathW(MAX_PATH + 1, temp);
    const auto folder = std::filesystem::path(temp) / ("zuvo-win32-test-" + name);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

// Binary mode keeps line endings and zero bytes as they are. A file that cannot be opened reads as
// empty.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace zuvo::win32_test
