// The program file's resources and headers, read as Windows reads them, and the default window
// icon taken from the icon resource.
#include <gtest/gtest.h>

#include "framework/win32/icon_resource.h"
#include "src/config/default_icon_resource_windows.h"
#include "src/config/icon_pixels.h"
#include "src/config/identity.h"
#include "support/semver.h"
#include "framework/win32/wide_text.h"
#include "test_support.h"

namespace zuvo::win32_test {
namespace {

std::filesystem::path program() { return program_folder() / "zuvo-desktop.exe"; }

// Maps the program file as data, so none of its code runs, and releases the mapping on
// destruction. A failed load leaves the handle null, which a test must rule out before it calls
// bytes.
struct resource_module {
    HMODULE handle = ::LoadLibraryExW(program().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ~resource_module() {
        if (handle) ::FreeLibrary(handle);
    }
    // Returns a copy, so the result stays valid after the module is freed. A missing resource
    // gives an empty string, which then fails the caller's expectations. FindResourceW takes the
    // name before the type, the reverse of the order here.
    std::string bytes(const wchar_t* type, const wchar_t* name) const {
        const HRSRC found = ::FindResourceW(handle, name, type);
        if (!found) return {};
        const HGLOBAL loaded = ::LoadResource(handle, found);
        return std::string(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(handle, found));
    }
};

TEST(version_resource, reads_back_as_the_program_version_with_the_identity_strings) {
    const auto version = semver::parse(config::version_text);
    ASSERT_TRUE(version.ok()) << version.message();
    const DWORD size = ::GetFileVersionInfoSizeW(program().c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(program().c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // major.minor.patch.0, two 16-bit parts in each word
    const DWORD most = static_cast<DWORD>(version->major << 16 | version->minor);
    const DWORD least = static_cast<DWORD>(version->patch << 16);
    EXPECT_EQ(fixed->dwFileVersionMS, most);
    EXPECT_EQ(fixed->dwFileVersionLS, least);
    EXPECT_EQ(fixed->dwProductVersionMS, most);
    EXPECT_EQ(fixed->dwProductVersionLS, least);

    WORD* translation = nullptr;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                                 &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0000);  // language neutral
    EXPECT_EQ(translation[1], 1200);    // Unicode

    const std::pair<const wchar_t*, std::string_view> strings[] = {
        {L"CompanyName", config::publisher},       {L"FileDescription", config::product_name},
        {L"FileVersion", config::version_text},    {L"ProductName", config::product_name},
        {L"ProductVersion", config::version_text},
    };
    for (const auto& [name, expected] : strings) {
        wchar_t* value = nullptr;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\000004b0\\") + name;
        ASSERT_TRUE(::VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) << path;
        EXPECT_EQ(fw::win32::narrow(value), expected) << path;
    }
    EXPECT_EQ(config::publisher, "Zuvo Journeys");
}

TEST(application_manifest, names_only_the_common_controls_version_6) {
    resource_module module;
    // FindResourceW takes a null module to mean the running program, so without this check a
    // failed load would search the test's own resources.
    ASSERT_NE(module.handle, nullptr);
    const std::string manifest = module.bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("processorArchitecture=\"*\""), std::string::npos);
    // Searching from the front and from the back gives different offsets as soon as there is a
    // second match.
    EXPECT_EQ(manifest.find("<dependency>"), manifest.rfind("<dependency>")) << "exactly one dependency";
    EXPECT_EQ(manifest.find("trustInfo"), std::string::npos);
}

TEST(icon_group, holds_six_png_images_from_16_to_256_pixels) {
    resource_module module;
    ASSERT_NE(module.handle, nullptr);
#pragma pack(push, 2)
    // Two-byte packing keeps an entry at its stored 14 bytes. Natural alignment would pad it to
    // 16, and the entries after the first would be read from the wrong place.
    struct group_entry {
        BYTE width, height, colours, reserved;
        WORD planes, bit_count;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    const std::string group = module.bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(config::program_icon_resource));
    ASSERT_GE(group.size(), 6u);
    // The 6-byte header is three words, reserved, type and count, so the count is at offset 4.
    // With six entries the whole group is 6 + 6 * 14 = 90 bytes.
    const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
    ASSERT_EQ(count, 6);
    ASSERT_EQ(group.size(), 6u + count * sizeof(group_entry));
    const int expected_sizes[] = {16, 24, 32, 48, 64, 256};
    for (int i = 0; i < count; ++i) {
        group_entry entry;
        std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
        // A byte cannot hold 256, so the icon format stores that width as 0.
        EXPECT_EQ(entry.width == 0 ? 256 : entry.width, expected_sizes[i]);
        EXPECT_EQ(entry.bit_count, 32);
        const std::string image = module.bytes(RT_ICON, MAKEINTRESOURCEW(entry.id));
        EXPECT_TRUE(image.starts_with("\x89PNG\r\n\x1a\n")) << "image " << i;
    }
}

TEST(program_file, is_a_windows_graphical_program) {
    const std::string file = read_file(program());
    // 0x40 is the size of the DOS header, whose last field, e_lfanew, gives the file offset of the
    // NT headers.
    ASSERT_GT(file.size(), 0x40u);
    const auto header_at = *reinterpret_cast<const LONG*>(file.data() + offsetof(IMAGE_DOS_HEADER, e_lfanew));
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS64*>(file.data() + header_at);
    EXPECT_EQ(headers->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(headers->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(headers->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST(default_icon, comes_from_icon_resource_32512_in_red_green_blue_alpha) {
    resource_module module;
    ASSERT_NE(module.handle, nullptr);
    const auto icon = config::load_default_icon_resource(module.handle);
    ASSERT_TRUE(icon);
    const int size = ::GetSystemMetrics(SM_CXICON) < 1 ? 32 : ::GetSystemMetrics(SM_CXICON);
    EXPECT_EQ(icon->width, static_cast<std::uint32_t>(size));
    EXPECT_EQ(icon->height, static_cast<std::uint32_t>(::GetSystemMetrics(SM_CYICON) < 1 ? 32 : ::GetSystemMetrics(SM_CYICON)));
    // Four bytes per pixel, row by row from the top: in a 32 by 32 icon, pixel(16, 3) starts at
    // byte (3 * 32 + 16) * 4 = 448.
    auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &icon->pixels[(y * icon->width + x) * 4]; };
    EXPECT_EQ(pixel(0, 0)[3], 0) << "the rounded corner is transparent";
    // The cream background near the top edge: red above blue, fully opaque.
    const std::uint8_t* cream = pixel(icon->width / 2, icon->height / 10);
    EXPECT_EQ(cream[3], 255);
    EXPECT_GT(cream[0], 240);
    EXPECT_LT(cream[2], cream[0] - 20) << "blue and red are in their places";
}

TEST(default_icon, takes_transparency_from_the_mask_when_the_colour_has_no_alpha) {
    constexpr int size = 4;
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    // A negative height puts the top row first in memory, the same order as the mask rows below.
    header.bV5Height = -size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HBITMAP colour =
        ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    ASSERT_NE(colour, nullptr);
    auto* pixels = static_cast<std::uint8_t*>(bits);
    for (int p = 0; p < size * size; ++p) {
        pixels[p * 4 + 0] = 10;  // blue
        pixels[p * 4 + 1] = 20;  // green
        pixels[p * 4 + 2] = 30;  // red
        pixels[p * 4 + 3] = 0;   // no alpha anywhere
    }
    // Mask rows are 16-bit aligned: the top two rows opaque (0), the bottom two transparent (1).
    const std::uint8_t mask_rows[] = {0x00, 0x00, 0x00, 0x00, 0xF0, 0x00, 0xF0, 0x00};
    const HBITMAP mask = ::CreateBitmap(size, size, 1, 1, mask_rows);
    ICONINFO parts{TRUE, 0, 0, mask, colour};
    // Windows copies both bitmaps into the icon, so they can be deleted at once, before the result
    // is checked.
    const HICON handle = ::CreateIconIndirect(&parts);
    ::DeleteObject(colour);
    ::DeleteObject(mask);
    ASSERT_NE(handle, nullptr);

    const auto bitmaps = fw::win32::read_icon_bitmaps(handle);
    ::DestroyIcon(handle);
    ASSERT_TRUE(bitmaps);
    const auto icon = config::icon_from_bgra(bitmaps->width, bitmaps->height, bitmaps->bgra, bitmaps->mask);
    ASSERT_TRUE(icon);
    for (int p = 0; p < size * size; ++p) {
        EXPECT_EQ(icon->pixels[p * 4 + 0], 30);
        EXPECT_EQ(icon->pixels[p * 4 + 2], 10);
        // Pixels 0 to 7 are the top two rows, where the mask is 0.
        EXPECT_EQ(icon->pixels[p * 4 + 3], p < 2 * size ? 255 : 0) << "pixel " << p;
    }
}

TEST(default_icon, there_is_none_for_a_monochrome_icon) {
    // One-bit rows are padded to 16 bits, so four rows take 8 bytes in each plane. Windows keeps
    // no separate colour bitmap for such an icon.
    const std::uint8_t and_plane[8] = {}, xor_plane[8] = {};
    const HICON handle = ::CreateIcon(::GetModuleHandleW(nullptr), 4, 4, 1, 1, and_plane, xor_plane);
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(fw::win32::read_icon_bitmaps(handle));
    ::DestroyIcon(handle);
}

}  // namespace
}  // namespace zuvo::win32_test
