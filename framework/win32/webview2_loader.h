#pragma once
// The web engine's loader, WebView2Loader.dll, from the program's own folder, and the words for
// the ways the engine can be missing. The program is not linked against the loader: a missing
// loader or runtime becomes a message instead of a program that cannot start.
#include <filesystem>
#include <string>
#include <string_view>

#include "framework/win32/webview2_sdk.h"
#include "support/result.h"

namespace zuvo::fw::win32 {

inline constexpr std::wstring_view webview2_loader_file = L"WebView2Loader.dll";

// Where the engine comes from, for the user: Microsoft's download page of the Evergreen Runtime.
inline constexpr std::string_view webview2_runtime_download_page =
    "https://developer.microsoft.com/microsoft-edge/webview2/";

struct webview2_loader {
    decltype(&::CreateCoreWebView2EnvironmentWithOptions) create_environment = nullptr;
    decltype(&::GetAvailableCoreWebView2BrowserVersionString) available_browser_version = nullptr;
};

// Loads `folder`\WebView2Loader.dll by its full path (never through the search path) and takes
// its exports. The module stays loaded for the life of the process.
result<webview2_loader> load_webview2_loader(const std::filesystem::path& folder, std::string_view product_name);

// The installed runtime's version; an error with the missing-runtime message when there is none.
result<std::wstring> installed_runtime_version(const webview2_loader& loader, std::string_view product_name);

// The Windows error that says no runtime was found.
bool means_no_runtime(HRESULT code);

// "<what>: HRESULT 0x........", or the missing-runtime message when `code` says there is none.
std::string engine_failure_text(std::string_view what, HRESULT code, std::string_view product_name);

// The messages themselves.
std::string broken_installation_text(std::string_view product_name, const std::filesystem::path& loader_path);
std::string missing_runtime_text(std::string_view product_name);

}  // namespace zuvo::fw::win32
