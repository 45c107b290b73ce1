#pragma once
// The local asset host on this engine: every request the engine makes of "http://shell.localhost/"
// (the filter names that host at its default port only) is answered from the asset table, so none
// of them reaches the network or a local process listening on the loopback name.
#include <optional>
#include <string>
#include <string_view>

#include "framework/app_config.h"
#include "framework/win32/com_ptr.h"
#include "framework/win32/webview2_sdk.h"
#include "support/result.h"

namespace zuvo::fw::win32 {

// The filter the engine is given: the local asset host's address with "*" for every path.
std::string local_asset_filter();

// The path (with query and fragment) that `uri` asks of the local asset host; nothing for an
// address of any other host, port or scheme.
std::optional<std::string> local_asset_request_path(std::string_view uri);

// What the host answers for `request_path`: the lookup's file with its type, or a 404 when the
// table has none (not even the start-up page).
struct asset_answer {
    int status = 200;
    std::string reason;
    std::string content_type;
    std::string body;
};
asset_answer answer_asset_request(const app_config& config, std::string_view request_path);

// The engine's response object for `answer`, its body in a memory stream.
result<com_ptr<ICoreWebView2WebResourceResponse>> make_asset_response(ICoreWebView2Environment* environment,
                                                                      const asset_answer& answer);

}  // namespace zuvo::fw::win32
