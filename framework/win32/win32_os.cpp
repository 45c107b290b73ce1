/*
 * Implements the operating system services on Windows: opening targets, finding folders and the
 * program's file, registering a link scheme and starting an installer. Text is widened on its way
 * into the API and narrowed on its way out. Decisions that need no system call, such as the
 * registry values or the meaning of a shell result, come from the rules functions, and the methods
 * here carry them out. The methods keep no state between calls and report most failures as a
 * result with the system's wording.
 */
#include "framework/win32/win32_os.h"

#include <windows.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include "framework/win32/rules/registry_entries.h"
#include "framework/win32/rules/shell_execute_result.h"
#include "framework/win32/rules/shell_open_request.h"
#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

namespace {

// The API calls below take null, not an empty string, for an absent value.
const wchar_t* null_if_empty(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

bool names_existing_folder(const std::wstring& target) {
    // A URL or a missing path has no attributes, so it counts as no folder and goes to the shell
    // as the file itself.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

result<std::filesystem::path> known_folder(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    // The path is allocated by the system and has to be freed whether or not the call succeeds.
    const HRESULT status = ::SHGetKnownFolderPath(id, 0, nullptr, &path);
    if (FAILED(status)) {
        ::CoTaskMemFree(path);
        return fail("the known folder is not available: " + system_error_text(static_cast<unsigned long>(status)));
    }
    std::filesystem::path folder(path);
    ::CoTaskMemFree(path);
    return folder;
}

// The module's file name, whatever its length.
std::wstring module_file_name() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A buffer that is too small gives a truncated name and a length equal to the buffer size,
        // so only a smaller length proves the name whole. Otherwise the size doubles, from 260 to
        // 520 and so on.
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);
    }
}

// The canonical form of a path, with the verbatim prefix, as the file system names the file.
std::wstring canonical_path(const std::wstring& path) {
    // Access 0 is enough to query the name, and sharing all modes keeps this from getting in the
    // way of others using the file.
    const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::wstring canonical(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(file, canonical.data(), static_cast<DWORD>(canonical.size()), 0);
    // When the buffer is too small the result is the size needed, with the terminating zero; on
    // success it is the length without it. A path of 300 characters first gives 301, and after the
    // resize 300, which passes the check below.
    if (length >= canonical.size()) {
        canonical.resize(length);
        length = ::GetFinalPathNameByHandleW(file, canonical.data(), static_cast<DWORD>(canonical.size()), 0);
    }
    ::CloseHandle(file);
    // If the name cannot be had, the caller gets the path it passed in, without a verbatim prefix
    // being added.
    if (length == 0 || length >= canonical.size()) return path;
    canonical.resize(length);
    return canonical;
}

result<void> write_registry_value(const registry_value& value) {
    const std::wstring key = widen(value.key);
    HKEY handle = nullptr;
    // Opens the key if it exists and otherwise creates it, along with missing parent keys.
    LSTATUS status = ::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                       &handle, nullptr);
    if (status != ERROR_SUCCESS)
        return fail("cannot open HKEY_CURRENT_USER\\" + value.key + ": " + system_error_text(status));
    const std::wstring name = widen(value.name);
    const std::wstring data = widen(value.data);
    // A null name addresses the key's default value. The size is in bytes and includes the
    // terminating zero, so "ab" counts as 6.
    status = ::RegSetValueExW(handle, null_if_empty(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(handle);
    if (status != ERROR_SUCCESS)
        return fail("cannot set HKEY_CURRENT_USER\\" + value.key + " " + value.name + ": " + system_error_text(status));
    return {};
}

}  // namespace

result<void> win32_os::open_with_default_handler(const std::string& target) {
    const std::wstring wide_target = widen(target);
    // The folder check needs the file system, so it is made here and its outcome passed to the
    // rule, which chooses between the target itself and Explorer.
    const shell_open_request request = default_handler_request(target, names_existing_folder(wide_target));
    const std::wstring file = widen(request.file);
    const std::wstring parameters = widen(request.parameters);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;  // 112 bytes on x86-64
    info.fMask = 0;
    info.hwnd = nullptr;
    info.lpVerb = nullptr;  // the scheme's default action
    // The structure only borrows these pointers, so both wide strings have to live until the call
    // is over.
    info.lpFile = file.c_str();
    info.lpParameters = null_if_empty(parameters);
    info.lpDirectory = nullptr;
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) return fail("cannot open " + target + ": " + system_error_text(::GetLastError()));
    return {};
}

result<std::filesystem::path> win32_os::roaming_data_home() const { return known_folder(FOLDERID_RoamingAppData); }

result<std::filesystem::path> win32_os::local_data_home() const { return known_folder(FOLDERID_LocalAppData); }

std::filesystem::path win32_os::temp_folder() const {
    // GetTempPath2W (newer systems) gives SYSTEM processes their own folder; elsewhere it is the
    // same as GetTempPathW.
    using get_temp_path = DWORD(WINAPI*)(DWORD, LPWSTR);
    // Looked up at run time, because linking to the function directly would keep the program from
    // starting on systems that lack it.
    auto query = reinterpret_cast<get_temp_path>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
    if (!query) query = ::GetTempPathW;
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = query(MAX_PATH + 1, buffer);
    // A length above MAX_PATH is the size needed, not a filled buffer. That case and a failed
    // query, which gives 0, both fall back to the current folder.
    std::filesystem::path folder(length > 0 && length <= MAX_PATH ? std::wstring(buffer, length) : std::wstring(L"."));
    std::error_code ignored;
    auto absolute = std::filesystem::absolute(folder, ignored);
    // If the path cannot be made absolute, it is returned as it was.
    return ignored ? folder : absolute;
}

result<std::filesystem::path> win32_os::current_executable() const {
    const std::wstring name = module_file_name();
    if (name.empty()) return fail("cannot name the program's file: " + system_error_text(::GetLastError()));
    return std::filesystem::path(canonical_path(name));
}

result<void> win32_os::register_url_scheme(const std::string& identifier, const std::string& scheme,
                                           const std::filesystem::path& program) {
    // Writing stops at the first failure; the values written before it stay in the registry.
    for (const auto& value : windows_scheme_registration(identifier, scheme, narrow(program.native())))
        if (auto written = write_registry_value(value); !written) return written;
    return {};
}

result<void> win32_os::launch_installer(const std::string& file, const std::string& parameters) {
    const std::wstring wide_file = widen(file);
    const std::wstring wide_parameters = widen(parameters);
    const auto started = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", wide_file.c_str(), null_if_empty(wide_parameters), nullptr, SW_SHOW));
    // The returned handle is really a number, and only values above 32 mean success.
    if (started > 32) return {};
    const shell_execute_failure failure = classify_shell_execute_result(started);
    // A non-zero system_error is worded by the system; otherwise the classification's own text is
    // used.
    return fail(failure.system_error != 0 ? system_error_text(failure.system_error) : failure.text);
}

}  // namespace zuvo::fw::win32
