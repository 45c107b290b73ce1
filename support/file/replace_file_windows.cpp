/*
 * Replaces a file by writing a randomly named temporary beside it, flushing and closing that, then
 * renaming it over the target. The first failure skips the remaining steps except closing and
 * deleting the temporary.
 */
#include "support/file/replace_file.h"

#include <windows.h>

#include <random>
#include <string>

#include "support/file/system_text_windows.h"
#include "support/file/temporary_name.h"

namespace zuvo::files {
namespace {

std::wstring random_suffix() {
    static constexpr wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    // The array has 63 elements with its closing null and the bounds are inclusive, so subtracting
    // 2 gives indexes 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) / sizeof(alphabet[0]) - 2);
    std::wstring suffix = L".";
    while (suffix.size() < temporary_suffix_length) suffix += alphabet[pick(generator)];
    return suffix;
}

// A new file beside the target, never one that exists (CREATE_NEW), under a fresh name.
HANDLE create_temporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    for (int draw = 0; draw < 100; ++draw) {
        temporary = target;
        temporary += random_suffix();
        HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a taken name is drawn again. Other errors return at once, with the last error still
        // set for the caller's message.
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

result<void> write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit length, so one call gets at most 1 GiB; 2.5 GiB goes out as 1,
        // 1 and 0.5.
        const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return fail(system_failure_text("write", ::GetLastError()));
        }
        bytes.remove_prefix(written);
    }
    return {};
}

}  // namespace

result<void> replace_file_contents(const std::filesystem::path& target, std::string_view bytes) {
    if (target.filename().empty()) return fail("no file name in " + path_text(target));
    std::filesystem::path temporary;
    HANDLE file = create_temporary(target, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        return fail(system_failure_text("cannot create a temporary file beside " + path_text(target), ::GetLastError()));
    }
    auto written = write_all(file, bytes);
    if (written && !::FlushFileBuffers(file)) written = fail(system_failure_text("flush", ::GetLastError()));
    // The close comes first in the condition so that it runs even after a failed write, whose
    // message is kept. The handle shares no access, so the rename needs it closed.
    if (!::CloseHandle(file) && written) written = fail(system_failure_text("close", ::GetLastError()));
    // The rename replaces the old content in one step; write-through returns once it is on disk.
    if (written && !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        written = fail(system_failure_text("rename", ::GetLastError()));
    }
    if (!written) ::DeleteFileW(temporary.c_str());
    return written;
}

}  // namespace zuvo::files
