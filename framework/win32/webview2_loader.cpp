#include "framework/win32/webview2_loader.h"

#include <cstdio>

#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

namespace {

// The path as the user knows it: without the long-path prefix the program's own path may carry.
std::string displayed_path(const std::filesystem::path& path) {
    std::wstring text = path.wstring();
    if (text.rfind(LR"(\\?\UNC\)", 0) == 0) return narrow(LR"(\\)" + text.substr(8));
    if (text.rfind(LR"(\\?\)", 0) == 0) return narrow(text.substr(4));
    return narrow(text);
}

}  // namespace

std::string broken_installation_text(std::string_view product_name, const std::filesystem::path& loader_path) {
    const std::string product(product_name);
    return "The installation of " + product + " is broken: " + displayed_path(loader_path) +
           " is missing or cannot be loaded. Reinstall " + product + " to repair it.";
}

std::string missing_runtime_text(std::string_view product_name) {
    const std::string product(product_name);
    return product + " needs the Microsoft Edge WebView2 Runtime, which is not installed on this computer. "
                     "Download the Evergreen Runtime from Microsoft's page " +
           std::string(webview2_runtime_download_page) + ", install it, then start " + product + " again.";
}

bool means_no_runtime(HRESULT code) { return code == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); }

std::string engine_failure_text(std::string_view what, HRESULT code, std::string_view product_name) {
    if (means_no_runtime(code)) return missing_runtime_text(product_name);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    return std::string(what) + ": HRESULT " + hex;
}

result<webview2_loader> load_webview2_loader(const std::filesystem::path& folder, std::string_view product_name) {
    const std::filesystem::path file = folder / webview2_loader_file;
    // The full path, and the loader's own needs from its folder and System32 only: a DLL of the
    // same name elsewhere (the current folder, PATH) is never taken.
    HMODULE module =
        ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return fail(broken_installation_text(product_name, file));
    webview2_loader loader;
    loader.create_environment = reinterpret_cast<decltype(loader.create_environment)>(
        reinterpret_cast<void*>(::GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
    loader.available_browser_version = reinterpret_cast<decltype(loader.available_browser_version)>(
        reinterpret_cast<void*>(::GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
    if (!loader.create_environment || !loader.available_browser_version)
        return fail(broken_installation_text(product_name, file));
    return loader;
}

result<std::wstring> installed_runtime_version(const webview2_loader& loader, std::string_view product_name) {
    LPWSTR version = nullptr;
    const HRESULT asked = loader.available_browser_version(nullptr, &version);
    std::wstring found = version ? std::wstring(version) : std::wstring();
    if (version) ::CoTaskMemFree(version);
    // A failure of any kind, or no version, both mean no runtime to start.
    if (FAILED(asked) || found.empty()) return fail(missing_runtime_text(product_name));
    return found;
}

}  // namespace zuvo::fw::win32
