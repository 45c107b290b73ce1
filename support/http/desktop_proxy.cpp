#include "support/http/desktop_proxy.h"

#include <curl/curl.h>
#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace zuvo::http {
namespace {

// One asynchronous lookup. Shared with its callback: when the wait gives up first, the callback
// (should the context ever run it) finds the state alive.
struct pending_lookup {
    bool done = false;
    std::optional<std::vector<std::string>> answer;
    std::string error;
};

// Called from GLib's frames: nothing may be thrown through them.
void on_lookup_done(GObject* resolver, GAsyncResult* outcome, gpointer data) noexcept {
    std::unique_ptr<std::shared_ptr<pending_lookup>> held(static_cast<std::shared_ptr<pending_lookup>*>(data));
    pending_lookup& lookup = **held;
    GError* error = nullptr;
    gchar** uris = g_proxy_resolver_lookup_finish(G_PROXY_RESOLVER(resolver), outcome, &error);
    lookup.done = true;
    try {
        if (uris == nullptr) {
            lookup.error = error != nullptr && error->message != nullptr ? error->message : "no answer";
        } else {
            std::vector<std::string> listed;
            for (gchar** uri = uris; *uri != nullptr; ++uri) listed.emplace_back(*uri);
            lookup.answer = std::move(listed);
        }
    } catch (...) {
        lookup.answer.reset();  // an answer that could not be held is none
    }
    g_clear_error(&error);
    g_strfreev(uris);
}

// What the resolver is told of an address: its scheme, host and port. A proxy is chosen per host,
// and a proxy auto-configuration script has no business with the user info, path or query (where
// tokens travel); browsers strip them for the same reason.
std::optional<std::string> host_address(const std::string& url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return std::nullopt;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> guard(parsed, curl_url_cleanup);
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
    const auto part = [parsed](CURLUPart which) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(parsed, which, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
        std::string copy(text);
        curl_free(text);
        return copy;
    };
    const auto scheme = part(CURLUPART_SCHEME);
    const auto host = part(CURLUPART_HOST);
    if (!scheme || !host) return std::nullopt;
    const auto port = part(CURLUPART_PORT);  // only when the address names one
    return *scheme + "://" + *host + (port ? ":" + *port : "") + "/";
}

gboolean on_lookup_timeout(gpointer data) {
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

// The resolver's answer for `url`, or why there is none. Runs on a main context of its own, so it
// neither needs nor disturbs a loop of the caller's thread.
std::optional<std::vector<std::string>> look_up(const std::string& url, long timeout_ms, std::string& why) {
    GProxyResolver* resolver = g_proxy_resolver_get_default();  // owned by GIO
    if (resolver == nullptr) {
        why = "no proxy resolver";
        return std::nullopt;
    }
    // GIO's stand-in when no resolver module is installed (glib-networking) answers "direct://"
    // to everything: it knows nothing of the desktop's settings, so it is not taken for them.
    if (g_strcmp0(G_OBJECT_TYPE_NAME(resolver), "GDummyProxyResolver") == 0) {
        why = "no proxy resolver is installed";
        return std::nullopt;
    }
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    auto lookup = std::make_shared<pending_lookup>();
    bool timed_out = false;
    GSource* timer = g_timeout_source_new(static_cast<guint>(std::max(1L, timeout_ms)));
    g_source_set_callback(timer, on_lookup_timeout, &timed_out, nullptr);
    g_source_attach(timer, context);
    g_proxy_resolver_lookup_async(resolver, url.c_str(), cancellable, on_lookup_done,
                                  new std::shared_ptr<pending_lookup>(lookup));
    while (!lookup->done && !timed_out) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    if (!lookup->done) {
        // The resolver may still finish on a thread of its own; its callback would be dispatched
        // only by this context, which no one iterates again: it and the state stay behind.
        g_cancellable_cancel(cancellable);
        why = "no answer within " + std::to_string(timeout_ms) + " ms";
    }
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (!lookup->done) return std::nullopt;
    if (!lookup->answer) why = lookup->error.empty() ? "no answer" : lookup->error;
    return lookup->answer;
}

}  // namespace

proxy_lookup desktop_proxy_lookup(long timeout_ms, proxy_fallback_notice notice) {
    return [timeout_ms, notice = std::move(notice)](const std::string& url) -> proxy_choice {
        std::string why = "an address the resolver cannot be asked about";
        const auto address = host_address(url);
        const auto answer = address ? look_up(*address, timeout_ms, why) : std::nullopt;
        if (answer) {
            if (auto choice = choice_for_resolver_answer(*answer)) return *choice;
            // The answer itself is not repeated: a proxy address may carry a password.
            why = "an answer with no proxy address a client can use";
        }
        if (notice) {
            notice("the desktop's proxy settings gave no route for " + url + " (" + why + "): the proxy variables apply");
        }
        return proxy_choice{};
    };
}

}  // namespace zuvo::http
