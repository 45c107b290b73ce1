/*
 * Answers the engine's requests for built-in files in three steps: the URI is cut down to a path,
 * the path is looked up, and the result becomes a WebView2 response. Only the last step uses COM;
 * the first two work on plain strings.
 */
#include "framework/win32/asset_responses.h"

#include <shlwapi.h>

#include "framework/local_assets.h"
#include "framework/win32/engine_text.h"
#include "framework/win32/wide_text.h"

namespace zuvo::fw::win32 {

std::string local_asset_filter() { return local_asset_url("*"); }

std::optional<std::string> local_asset_request_path(std::string_view uri) {
    // The engine hands over requests normalized ("HTTP://Shell.LocalHost:80/" reads as this).
    const std::string root = local_asset_url("");
    if (!uri.starts_with(root)) return std::nullopt;
    // The root's closing "/" is cut off with it and put back here, so "app.js?v=1" after the root
    // gives "/app.js?v=1".
    return "/" + std::string(uri.substr(root.size()));
}

asset_answer answer_asset_request(const app_config& config, std::string_view request_path) {
    if (auto served = serve_local_asset(config, request_path))
        return {200, "OK", std::move(served->content_type), std::move(served->body)};
    return {404, "Not Found", "text/plain", {}};
}

result<com_ptr<ICoreWebView2WebResourceResponse>> make_asset_response(ICoreWebView2Environment* environment,
                                                                      const asset_answer& answer) {
    // The stream's length is a 32-bit UINT; without this check the cast below would turn 4 GiB + 1
    // bytes into 1.
    if (answer.body.size() > 0xFFFFFFFFu) return fail("a built-in file is too large to serve");
    // The stream copies the bytes; the engine may read it on another thread.
    auto stream = com_ptr<IStream>::adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()),
                                                            static_cast<UINT>(answer.body.size())));
    // SHCreateMemStream reports failure only as a null pointer, so there is no HRESULT to add.
    if (!stream) return fail("cannot make a stream for a built-in file");
    const std::wstring headers = widen("Content-Type: " + answer.content_type);
    com_ptr<ICoreWebView2WebResourceResponse> response;
    const HRESULT hr = environment->CreateWebResourceResponse(stream.get(), answer.status, widen(answer.reason).c_str(),
                                                              headers.c_str(), response.put());
    // Success without an object counts as failure too, so callers never get an empty pointer as a
    // result.
    if (FAILED(hr) || !response) return fail("cannot make the response for a built-in file: " + hresult_text(hr));
    return response;
}

}  // namespace zuvo::fw::win32
