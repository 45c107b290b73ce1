#pragma once
// The user's own link clicks and form submissions in the top document, told to the host before
// the engine asks about the navigation they start.
//
// The engine asks about every navigation without saying which frame it belongs to, and tells
// only once the request has gone out. A script in the top document, in a script world of its own
// that neither the page's scripts nor any frame can reach, reports each trusted click on a link
// and each trusted submission aimed at the top document itself; the report comes over the same
// connection as the engine's question, so it is here first. A question with a user's gesture
// about the address just reported is the main frame's, and is judged as such before anything is
// sent.
#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>
#include <string>

namespace zuvo::fw::gtk {

class followed_navigations {
public:
    followed_navigations() = default;
    followed_navigations(const followed_navigations&) = delete;
    followed_navigations& operator=(const followed_navigations&) = delete;
    ~followed_navigations();

    // Registers the message handler and adds the top-frame script; false when the handler
    // cannot be registered.
    bool install(WebKitUserContentManager* content);

    // True when a navigation to `uri` with a user's gesture is the one the user just followed
    // in the top document; the report is used up either way once it matches.
    bool claims_main_frame(const std::string& uri, bool user_gesture);

private:
    static void on_report_cb(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

    struct report {
        std::string address;  // without fragment; a form's also without query
        bool form = false;
        std::chrono::steady_clock::time_point received;
    };
    WebKitUserContentManager* content_ = nullptr;  // held until the handler is disconnected
    std::optional<report> last_;
};

}  // namespace zuvo::fw::gtk
