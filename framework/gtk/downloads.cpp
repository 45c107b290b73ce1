/*
 * Turns main-frame attachment responses and announced download links into saved files, and cancels
 * other downloads of the watched view. take_response or expect first queues an address in
 * expected_; when the context then reports a download, on_started_cb uses up the matching entry
 * and puts the download in saving_. From there the download's own signals drive the work: a free
 * path is picked and stored on the download object, a failure is marked there, and the finish
 * reports the result and lets go.
 */
#include "framework/gtk/downloads.h"

#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <algorithm>

#include "framework/content_rules.h"
#include "framework/gtk/in_window_notice.h"

namespace zuvo::fw::gtk {

namespace {

// The main frame does not turn more downloads than this into saved files at once.
constexpr std::size_t max_expected = 16;

// Keys for data attached to the download object itself, so the path and the failure mark pass from
// one signal handler to the next without a separate table.
constexpr const char* destination_key = "zuvo-destination";
constexpr const char* failed_key = "zuvo-failed";

std::string request_uri(WebKitURIRequest* request) {
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

// The XDG Downloads folder; $HOME/Downloads where the user's folders name none.
std::string downloads_folder() {
    const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (named && *named) return named;
    g_autofree gchar* path = g_build_filename(g_get_home_dir(), "Downloads", nullptr);
    return path;
}

std::string joined(const std::string& folder, const std::string& name) {
    g_autofree gchar* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
    return path;
}

std::string base_name(const std::string& path) {
    g_autofree gchar* name = g_path_get_basename(path.c_str());
    return name;
}

std::string folder_of(const std::string& path) {
    g_autofree gchar* folder = g_path_get_dirname(path.c_str());
    return folder;
}

// Null until on_decide_destination_cb has settled on a path, which is how the later handlers tell
// that no file was chosen.
const std::string* destination_of(WebKitDownload* download) {
    return static_cast<const std::string*>(g_object_get_data(G_OBJECT(download), destination_key));
}

}  // namespace

// The handlers carry a raw pointer to this object, so they are disconnected before each reference
// is dropped; a download that outlives this object then cannot call back into it.
downloads::~downloads() {
    for (WebKitDownload*& download : saving_) {
        g_signal_handlers_disconnect_by_data(download, this);
        g_clear_object(&download);
    }
    if (context_) g_signal_handlers_disconnect_by_data(context_, this);
    g_clear_object(&context_);
}

// Call once: context_ is overwritten without releasing an earlier reference. The notice is
// borrowed and must stay alive while downloads can still report.
void downloads::watch(WebKitWebContext* context, WebKitWebView* view, in_window_notice& notice) {
    context_ = WEBKIT_WEB_CONTEXT(g_object_ref(context));
    view_ = view;
    notice_ = &notice;
    g_signal_connect(context_, "download-started", G_CALLBACK(on_started_cb), this);
}

bool downloads::take_response(WebKitResponsePolicyDecision* decision, bool served) {
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    if (!disposition || !is_attachment_disposition(disposition)) return false;
    if (served && webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
        // Queued before the engine is told to download, so the address is already there when
        // on_started_cb looks for it.
        expect(request_uri(webkit_response_policy_decision_get_request(decision)));
        webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    } else {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    }
    return true;
}

void downloads::expect(std::string url) {
    // With 16 entries waiting, a 17th pushes out the oldest, which then no longer admits a
    // download. The same address may be queued twice, and each entry admits one start.
    if (expected_.size() == max_expected) expected_.pop_front();
    expected_.push_back(std::move(url));
}

void downloads::on_started_cb(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* d = static_cast<downloads*>(self);
    if (webkit_download_get_web_view(download) != d->view_) return;
    const std::string uri = request_uri(webkit_download_get_request(download));
    const auto expected = std::find(d->expected_.begin(), d->expected_.end(), uri);
    if (expected == d->expected_.end()) {
        // Cancelled before the handlers below are connected, so the user sees no notice for it.
        webkit_download_cancel(download);
        return;
    }
    d->expected_.erase(expected);
    d->saving_.push_back(WEBKIT_DOWNLOAD(g_object_ref(download)));
    webkit_download_set_allow_overwrite(download, FALSE);
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination_cb), d);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed_cb), d);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished_cb), d);
}

gboolean downloads::on_decide_destination_cb(WebKitDownload* download, gchar* suggested, gpointer self) {
    auto* d = static_cast<downloads*>(self);
    const std::string folder = downloads_folder();
    // Succeeds when the folder is already there; 0700 applies just to folders it creates.
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        d->notice_->show("Could not save the file: the folder " + folder + " cannot be made");
        webkit_download_cancel(download);
        return TRUE;
    }
    auto name = first_free_name(download_file_name(suggested ? suggested : ""), [&](const std::string& candidate) {
        return g_file_test(joined(folder, candidate).c_str(), G_FILE_TEST_EXISTS) != FALSE;
    });
    if (!name) {
        d->notice_->show("Could not save the file: " + name.message());
        webkit_download_cancel(download);
        return TRUE;
    }
    const std::string path = joined(folder, *name);
    g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) {
        webkit_download_cancel(download);
        return TRUE;
    }
    g_object_set_data_full(G_OBJECT(download), destination_key, new std::string(path),
                           [](gpointer text) { delete static_cast<std::string*>(text); });
    // An existing file of that name, made since it was chosen, fails the download: nothing of
    // the user's is overwritten.
    webkit_download_set_destination(download, uri);
    return TRUE;
}

void downloads::on_failed_cb(WebKitDownload* download, GError* error, gpointer self) {
    auto* d = static_cast<downloads*>(self);
    // Set before the cancel check: the finished signal follows a cancel too, and would otherwise
    // announce a saved file if a destination had been chosen.
    g_object_set_data(G_OBJECT(download), failed_key, GINT_TO_POINTER(1));
    // A cancelled download ends here quietly, so a notice shown just before the cancel in
    // on_decide_destination_cb stays up.
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
    const std::string* destination = destination_of(download);
    d->notice_->show("Could not save " + (destination ? base_name(*destination) : std::string("the file")) + ": " +
                     (error ? error->message : "the download failed"));
}

// Also comes after a failure.
void downloads::on_finished_cb(WebKitDownload* download, gpointer self) {
    auto* d = static_cast<downloads*>(self);
    const std::string* destination = destination_of(download);
    if (destination && !g_object_get_data(G_OBJECT(download), failed_key)) {
        // A saved file is opened, never run: whatever its name says, it gets no execute bits.
        GStatBuf info;
        // The mask also drops the file-type and set-id bits: 0755 becomes 0644, and 0600 stays
        // 0600.
        if (g_stat(destination->c_str(), &info) == 0)
            g_chmod(destination->c_str(), static_cast<int>(info.st_mode & 0666));
        d->notice_->show("Saved " + base_name(*destination) + " in " + folder_of(*destination));
    }
    d->forget(download);
}

// Does nothing for a download no longer in the list, so the list's reference is dropped just once.
void downloads::forget(WebKitDownload* download) {
    const auto saving = std::find(saving_.begin(), saving_.end(), download);
    if (saving == saving_.end()) return;
    saving_.erase(saving);
    g_signal_handlers_disconnect_by_data(download, this);
    // The reference the list held, taken when the download started; the list no longer has it.
    g_object_unref(download);
}

}  // namespace zuvo::fw::gtk
