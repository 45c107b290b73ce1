#pragma once
// The program's own navigations of one web view. The same address asked for again within one
// turn of the event loop loads once (a handed-over link passes the intake twice, and a second
// load would only cancel the one just begun and be decided once more); and their order against
// the view's start and the page's own navigations is kept (framework/program_navigation.h).
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "framework/program_navigation.h"

namespace zuvo::fw::gtk {

class navigation_requests {
public:
    navigation_requests() = default;
    ~navigation_requests();
    navigation_requests(const navigation_requests&) = delete;
    navigation_requests& operator=(const navigation_requests&) = delete;

    // The view the loads go to; none once it is going.
    void attach(WebKitWebView* view) { view_ = view; }
    void detach();

    // The program asks for `url`.
    void navigate(const std::string& url);

    // The view's load events; `first_page` is the page it was created with, whose own commit is
    // no arrival of the program's navigation.
    void load_changed(WebKitLoadEvent event, const char* shown, const std::string& first_page);
    // The main frame's load failed, and was not merely superseded by another.
    void load_failed();

    // A navigation the engine asks about: true when it is to be refused because the page started
    // it by itself while the program's own is on its way; the program's then begins again.
    bool refuse_page_navigation(const char* uri, bool user_gesture, bool redirect);

private:
    void load(const std::optional<std::string>& url);
    static gboolean forget_asked_url_cb(gpointer self);
    static gboolean resume_cb(gpointer self);

    WebKitWebView* view_ = nullptr;
    program_navigation order_;
    // The address navigate() was last asked for in this turn of the event loop.
    std::string asked_url_;
    guint asked_url_reset_ = 0;
    guint resume_source_ = 0;
    bool first_load_started_ = false;
};

}  // namespace zuvo::fw::gtk
