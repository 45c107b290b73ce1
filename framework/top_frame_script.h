#pragma once
// Page scripts for a web engine that runs document scripts in every frame (WebView2 does): each
// one is wrapped to do nothing unless its document is the top one. `window.top` is unforgeable,
// so no page or frame can make the condition true where it is not.
#include <string>
#include <string_view>

namespace zuvo::fw {

// The condition each such script runs under.
inline constexpr std::string_view top_frame_guard = "window === window.top";

// `script` as it runs in the top document only: "if (<guard>) {", a line break, the script, a line
// break and "}" (the line breaks keep a closing line comment of the script inside the block).
std::string top_frame_only(std::string_view script);

}  // namespace zuvo::fw
