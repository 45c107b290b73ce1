#pragma once
// What web content may ask of the desktop besides its own page: script dialogs, printing, sign-in
// challenges and saved files. Pure rules, applied by the backends.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.h"

namespace zuvo::fw {

enum class script_dialog_kind { alert, confirm, prompt, before_unload, print };

// What the top document said it was about to ask for, just before asking. A frame of another
// origin cannot speak for the top document, so a request that nobody announced came from one.
struct dialog_announcement {
    script_dialog_kind kind = script_dialog_kind::alert;
    std::string message;
    // The top document had the user's transient activation (a click or key press just now).
    bool user_gesture = false;
};

// True when a dialog of `kind` showing `message` may appear: the top page is one the window
// serves and its document announced this very dialog (with its text, but for the question about
// leaving, which the engine words itself); printing also needs the user's gesture.
bool may_show_dialog(bool top_page_served, const std::optional<dialog_announcement>& announced,
                     script_dialog_kind kind, std::string_view message);

// True when an HTTP authentication challenge is answered (the engine asks the user): one from a
// proxy, which the user configured, or one from a host the window serves while it shows one of
// its own pages. Every other challenge is cancelled unseen.
bool may_answer_challenge(bool for_proxy, bool challenger_served, bool top_page_served);

// True when a Content-Disposition header value asks for the body to be saved, not shown: its
// disposition type (RFC 6266) is "attachment", in any case.
bool is_attachment_disposition(std::string_view header);

// The name a download is saved under when the server suggested `suggested`: its last path
// segment, with control characters replaced by "_", no leading dots (no hidden
// files) or surrounding spaces, at most `max_name_bytes` of UTF-8 with the extension kept;
// "download" when nothing is left.
inline constexpr std::size_t max_name_bytes = 200;
std::string download_file_name(std::string_view suggested);

// `name` when `taken(name)` is false, else the first free "stem (n).ext" for n = 1, 2, ...;
// fails after `max_attempts` taken names.
result<std::string> first_free_name(std::string_view name, const std::function<bool(const std::string&)>& taken,
                                    int max_attempts = 10000);

}  // namespace zuvo::fw
