/*
 * Unpacks an archive held in memory in two passes, then looks for the installer among the results.
 * The first pass turns each entry into a plan with a checked relative path and a declared size;
 * the second creates folders and writes files from those plans alone, never from the raw names.
 * Keeping the passes apart is what lets a bad last entry stop the work before the first file
 * exists.
 */
#include "src/update/zip_extract.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <memory>

#include "src/update/work_folder.h"
#include "support/file/private_files.h"
#include "support/text/ascii_case.h"

namespace zuvo::update {
namespace {

std::string upper(std::string_view name) { return text::ascii_uppercase(name); }

// Windows treats these as devices in any folder, with any extension.
bool is_device_name(std::string_view component) {
    // Cut at the first dot, then strip spaces: "nul .tar.gz" gives "NUL " and then "NUL", which is
    // a device. Without a dot the whole component is the stem.
    std::string stem = upper(component.substr(0, component.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end()) return true;
    // Exactly one digit may follow, so COM1 is a device while COM10 and COMA are ordinary names.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

// The parameter is unsigned so that bytes of non-ASCII letters count as 128 and up; where char is
// signed they would be negative and fall under the control-character test.
bool is_forbidden_char(unsigned char c) {
    return c < 0x20 || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*';
}

// What the first pass learned about one entry. The size stays 0 for folders, which are never read.
struct entry_plan {
    zip_uint64_t index = 0;
    std::filesystem::path relative;
    bool is_folder = false;
    zip_uint64_t size_bytes = 0;  // as the archive declares it; reading checks it
};

// Discarding closes the archive without writing anything back, and releases the source it took
// over.
struct archive_closer {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Returns a copy, because the text belongs to the error object and is gone once that is finished.
std::string zip_error_text(zip_error_t* failure) { return zip_error_strerror(failure); }

// Allocates the declared size up front, so the caller must have held it against the limit first.
// The content is returned only when its length and checksum both hold.
result<std::string> read_entry(zip_t* archive, zip_uint64_t index, zip_uint64_t size_bytes) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) return fail("cannot read the archive: " + std::string(zip_strerror(archive)));
    std::string content;
    content.resize(static_cast<std::size_t>(size_bytes));
    zip_uint64_t got = 0;
    while (got < size_bytes) {
        const zip_int64_t n = zip_fread(file, content.data() + got, size_bytes - got);
        // Zero is the end of the data and a negative count an error; either way the short total is
        // caught below.
        if (n <= 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    // Asks for one byte past the declared size. An entry declared as 10 bytes that holds 11 yields
    // it and is refused, instead of being cut to 10.
    char extra = 0;
    const bool longer = zip_fread(file, &extra, 1) > 0;
    // The first reason found is kept and returned only after the close, so a failed read still
    // releases the file.
    std::string failure = got != size_bytes || longer ? "cannot read the archive: entry size mismatch" : "";
    if (failure.empty() && zip_file_get_error(file)->zip_err != ZIP_ER_OK) {
        failure = "cannot read the archive: " + std::string(zip_file_strerror(file));
    }
    // Closing checks the entry's CRC.
    if (zip_fclose(file) != 0 && failure.empty()) failure = "cannot read the archive: checksum mismatch";
    if (!failure.empty()) return fail(failure);
    return content;
}

}  // namespace

// Splits at either separator and tests one component at a time. "a//./b/" gives "a" and "b", while
// "./" gives an empty list, which the caller must handle.
result<std::vector<std::string>> safe_entry_components(std::string_view entry_name) {
    const auto refuse = [&entry_name](const char* why) {
        return fail("refusing archive entry `" + std::string(entry_name) + "`: " + why);
    };
    if (entry_name.empty()) return refuse("empty name");
    if (entry_name.front() == '/' || entry_name.front() == '\\') return refuse("absolute path");
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= entry_name.size()) {
        const std::size_t end = entry_name.find_first_of("/\\", start);
        const std::string_view component =
            entry_name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Refused wherever it stands, even in "a/../b", which would stay inside the folder.
        if (component == "..") return refuse("it leaves the folder");
        if (std::any_of(component.begin(), component.end(), [](char c) { return c == ':'; })) {
            return refuse("drive or stream name");
        }
        if (std::any_of(component.begin(), component.end(), [](char c) { return is_forbidden_char(c); })) {
            return refuse("character not allowed in a file name");
        }
        // Empty and "." components are dropped before the trailing-dot test, which would otherwise
        // refuse "." itself.
        if (!component.empty() && component != ".") {
            if (component.back() == '.' || component.back() == ' ') return refuse("name ends in a dot or space");
            if (is_device_name(component)) return refuse("device name");
            components.emplace_back(component);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return components;
}

result<void> extract_archive(std::string_view archive_bytes, const std::filesystem::path& folder,
                             std::size_t max_unpacked_bytes) {
    zip_error_t failure;
    zip_error_init(&failure);
    // The 0 leaves the bytes with the caller: libzip reads them in place, so they must stay valid
    // until the archive is discarded.
    zip_source_t* source = zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &failure);
    if (source == nullptr) {
        std::string text = zip_error_text(&failure);
        zip_error_fini(&failure);
        return fail("cannot read the archive: " + text);
    }
    // Opening takes over the source only on success, so the failure branch has to free it. The
    // consistency flag makes libzip compare the archive's headers and refuse it when they
    // disagree.
    std::unique_ptr<zip_t, archive_closer> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &failure));
    if (!archive) {
        zip_source_free(source);
        std::string text = zip_error_text(&failure);
        zip_error_fini(&failure);
        return fail("cannot read the archive: " + text);
    }
    zip_error_fini(&failure);

    // Check every name first: a refused archive leaves nothing behind.
    std::vector<entry_plan> plan;
    zip_uint64_t declared_total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw_name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (raw_name == nullptr) return fail("cannot read the archive: " + std::string(zip_strerror(archive.get())));
        const std::string_view name(raw_name);
        auto components = safe_entry_components(name);
        if (!components) return components.failure();
        entry_plan entry;
        entry.index = static_cast<zip_uint64_t>(i);
        // Taking the last character is valid because an empty name was refused just above.
        entry.is_folder = name.back() == '/' || name.back() == '\\';
        for (const auto& component : *components) entry.relative /= component;
        // A name such as "." leaves no components, so a file entry would aim at the work folder
        // itself; for a folder entry this is harmless, as that folder is already there.
        if (entry.relative.empty() && !entry.is_folder) return fail("refusing archive entry `" + std::string(name) + "`: no file name");
        if (!entry.is_folder) {
            zip_stat_t info;
            zip_stat_init(&info);
            if (zip_stat_index(archive.get(), entry.index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
                return fail("cannot read the archive: " + std::string(zip_strerror(archive.get())));
            }
            // A declared size is the archive's word only; it is checked before a byte is allocated.
            if (info.size > max_unpacked_bytes - declared_total) {
                return fail("refusing archive entry `" + std::string(name) + "`: the archive unpacks to more than " +
                            std::to_string(max_unpacked_bytes) + " bytes");
            }
            // The total never passes the limit, so the subtraction above cannot wrap, where adding
            // a huge size could. With a limit of 100 and 60 counted, a size of 41 exceeds the
            // remaining 40.
            declared_total += info.size;
            entry.size_bytes = info.size;
        }
        plan.push_back(std::move(entry));
    }

    // From here on a failure returns with the entries written so far still on disk.
    for (const auto& entry : plan) {
        if (entry.is_folder) {
            if (auto made = files::create_folders_below(folder, entry.relative); !made) return made;
            continue;
        }
        // Archives need not list their folders, so a file's parents are made here too.
        if (auto made = files::create_folders_below(folder, entry.relative.parent_path()); !made) return made;
        // One entry is held in memory at a time, and it is verified before its file is created.
        auto content = read_entry(archive.get(), entry.index, entry.size_bytes);
        if (!content) return content.failure();
        if (auto written = write_new_file(folder / entry.relative, *content); !written) return written;
    }
    return {};
}

result<std::filesystem::path> find_installer(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error is tested before the iterator, so a listing that breaks off is reported as such
    // below and not as an archive without an installer.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto extension = it->path().extension();
        if ((extension == ".exe" || extension == ".msi") && it->is_regular_file(ec)) return it->path();
    }
    if (ec) return fail("cannot list " + folder.string() + ": " + ec.message());
    return fail(installer_not_in_archive_message);
}

}  // namespace zuvo::update
