#include "support/file/small_file.h"

#include <windows.h>

#include "support/file/system_text_windows.h"

namespace zuvo::files {
namespace {

class file_handle {
public:
    explicit file_handle(HANDLE handle) : handle_(handle) {}
    ~file_handle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

result<std::string> read_small_regular_file(const std::filesystem::path& path, std::size_t limit) {
    const std::string name = path_text(path);
    // The kind is checked before the open, so that no folder or device is opened; what was opened
    // is checked again (a file on disk, not a pipe, console or device).
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return fail(system_failure_text("cannot read " + name, ::GetLastError()));
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return fail(name + " is not a regular file");
    const file_handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return fail(system_failure_text("cannot open " + name, ::GetLastError()));
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return fail(name + " is not a regular file");
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return fail(system_failure_text("cannot read " + name, ::GetLastError()));
    if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > limit)
        return fail(name + " is longer than " + std::to_string(limit) + " bytes");

    // The size can change while it is read: reading stops one byte past the bound in any case.
    std::string content(limit + 1, '\0');
    std::size_t length = 0;
    while (length < content.size()) {
        const std::size_t wanted = content.size() - length;
        DWORD got = 0;
        if (!::ReadFile(file.get(), content.data() + length, wanted > 0x40000000u ? 0x40000000u : static_cast<DWORD>(wanted),
                        &got, nullptr)) {
            return fail(system_failure_text("cannot read " + name, ::GetLastError()));
        }
        if (got == 0) break;
        length += got;
    }
    if (length > limit) return fail(name + " is longer than " + std::to_string(limit) + " bytes");
    content.resize(length);
    return content;
}

}  // namespace zuvo::files
