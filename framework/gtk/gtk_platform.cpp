#include "framework/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/gtk/fatal_dialog.h"
#include "framework/gtk/gtk_window.h"
#include "framework/gtk/program_identity.h"
#include "framework/gtk/session_end.h"
#include "framework/gtk/toolkit_compat.h"
#include "framework/local_assets.h"

namespace zuvo::fw::gtk {

namespace {

// Runs the task once; returning G_SOURCE_REMOVE ends the source, and GLib then calls
// free_posted_cb.
gboolean run_posted_cb(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

// Tied to the source, not to the run, so a task whose source is destroyed before its turn is freed
// too.
void free_posted_cb(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// Serves the built-in pages under the local asset scheme.
void serve_asset_cb(WebKitURISchemeRequest* request, gpointer data) {
    const auto* config = static_cast<const app_config*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto asset = serve_local_asset(*config, path ? path : "");
    if (!asset) {
        g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
        webkit_uri_scheme_request_finish_error(request, error);
        return;
    }
    auto* body = new std::string(std::move(asset->body));
    const auto length = static_cast<gssize>(body->size());
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                                         [](gpointer b) { delete static_cast<std::string*>(b); }, body);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, length, asset->content_type.c_str());
}

}  // namespace

gtk_platform::gtk_platform() = default;

gtk_platform::~gtk_platform() {
    g_clear_object(&context_);
}

result<void> gtk_platform::create_event_loop() {
    // Unlike gtk_init, the check variant returns false without a display, so the caller gets an
    // error instead of the process exiting.
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display (is DISPLAY set?)");
    register_tooltip_types();
    ui_thread_ = std::this_thread::get_id();
    return {};
}

void gtk_platform::run_event_loop(std::function<void()> first_turn) {
    post(std::move(first_turn));
    // A quit that came before the loop is honoured here: gtk_main is not entered and the posted
    // first turn does not run.
    if (quit_requested_) return;
    loop_running_ = true;
    gtk_main();
    loop_running_ = false;
    stop_watching_session_end();
}

void gtk_platform::show_fatal_errors(const std::string& product_name) { show_fatal_errors_in_dialogs(product_name); }

void gtk_platform::quit() {
    quit_requested_ = true;
    if (loop_running_) gtk_main_quit();
}

void gtk_platform::on_session_end(std::function<void()> handler) { watch_session_end(std::move(handler)); }

void gtk_platform::post(std::function<void()> task) {
    // Default priority puts tasks ahead of GTK's redraws, which a plain idle source would wait
    // behind; tasks of equal priority run in the order posted.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted_cb, new std::function<void()>(std::move(task)), free_posted_cb);
}

bool gtk_platform::on_ui_thread() const { return std::this_thread::get_id() == ui_thread_; }

result<WebKitWebContext*> gtk_platform::web_context(const app_config& config) {
    if (context_) return context_;
    if (!config.web_data_folder) return fail(config.web_data_folder.message());
    const auto& folder = *config.web_data_folder;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail("cannot create the data folder " + folder.string() + ": " + ec.message());
    }
    const auto data_dir = (folder / "WebKit").string();
    const auto cache_dir = (folder / "WebKit" / "cache").string();
    g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);

    const std::string scheme(local_asset_scheme);
    webkit_web_context_register_uri_scheme(context_, scheme.c_str(), serve_asset_cb, const_cast<app_config*>(&config),
                                           nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context_),
                                                          scheme.c_str());

    if (!config.extra_trusted_certificate.empty()) {
        // A certificate that does not read is left out.
        g_autoptr(GError) error = nullptr;
        g_autoptr(GTlsCertificate) certificate =
            g_tls_certificate_new_from_pem(config.extra_trusted_certificate.c_str(), -1, &error);
        if (certificate)
            for (const char* host : {"localhost", "127.0.0.1"})
                webkit_web_context_allow_tls_certificate_for_host(context_, certificate, host);
    }
    return context_;
}

result<std::unique_ptr<window>> gtk_platform::create_window(const window_options& options, const app_config& config,
                                                            window_host& host) {
    auto context = web_context(config);
    if (!context) return context.failure();
    set_program_identity(config.identifier);
    auto made = std::make_unique<gtk_window>(options, host, *context);
    // On failure, made goes out of scope and its destructor tears down whatever open had already
    // built.
    if (auto opened = made->open(config.default_icon_png, config.warm_origin); !opened) return opened.failure();
    return std::unique_ptr<window>(std::move(made));
}

std::unique_ptr<platform> make_platform() { return std::make_unique<gtk_platform>(); }

}  // namespace zuvo::fw::gtk
