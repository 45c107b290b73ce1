#pragma once
// Files a web view's pages ask to save. Only the main frame of a page the window serves saves
// one, into the user's Downloads folder (created if missing), under a name that overwrites
// nothing, never executable; the window's notice says where it went. Every other download is
// cancelled before anything is written.
//
// The engine does not say which frame a download comes from, but it does say, at the response,
// whether the main frame is loading it: that decision turns it into a download and expects it.
// A download link the top document follows is announced by the document itself, through a
// channel that frames of other origins cannot reach (content_dialogs.h).
#include <webkit2/webkit2.h>

#include <deque>
#include <string>

namespace zuvo::fw::gtk {

class in_window_notice;

class downloads {
public:
    downloads() = default;
    ~downloads();
    downloads(const downloads&) = delete;
    downloads& operator=(const downloads&) = delete;

    // Takes the downloads of `view`, which `context` reports; `notice` tells the user about them.
    void watch(WebKitWebContext* context, WebKitWebView* view, in_window_notice& notice);

    // Answers a response the engine would save rather than show (an attachment); `served` is
    // whether its address is one of the window's own. False for one to show, decided elsewhere.
    bool take_response(WebKitResponsePolicyDecision* decision, bool served);
    // The served top page follows a download link to `url`: the engine starts that download
    // itself, without a response decision.
    void expect(std::string url);

private:
    static void on_started_cb(WebKitWebContext*, WebKitDownload* download, gpointer self);
    static gboolean on_decide_destination_cb(WebKitDownload* download, gchar* suggested, gpointer self);
    static void on_failed_cb(WebKitDownload* download, GError* error, gpointer self);
    static void on_finished_cb(WebKitDownload* download, gpointer self);
    void forget(WebKitDownload* download);

    WebKitWebContext* context_ = nullptr;
    WebKitWebView* view_ = nullptr;
    in_window_notice* notice_ = nullptr;
    // Addresses the main frame is turning into downloads, oldest first.
    std::deque<std::string> expected_;
    // Downloads being saved, each holding a reference.
    std::deque<WebKitDownload*> saving_;
};

}  // namespace zuvo::fw::gtk
