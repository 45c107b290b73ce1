/* The minimal web view doing the engine work of ZUVO's start: one window, one built-in page served
 * through a custom scheme registered as secure, whose script makes one no-cors fetch of
 * ORIGIN/manifest.webmanifest and then replaces itself with ORIGIN/dashboard. The start-up
 * benchmark reads its marks at the planner stub, as it does for ZUVO; the program stays open until
 * it is ended.
 *
 *   fair_webview --origin https://localhost:PORT [--trust-cert PEM-FILE]
 *
 * The certificate, when given, is trusted for localhost and 127.0.0.1 (the stub's test certificate). */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>
#include <string.h>

static gchar* page_html = NULL;

static void serve_page(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    const gsize length = strlen(page_html);
    GInputStream* stream = g_memory_input_stream_new_from_data(page_html, (gssize)length, NULL);
    webkit_uri_scheme_request_finish(request, stream, (gint64)length, "text/html");
    g_object_unref(stream);
}

static void trust_certificate(WebKitWebContext* context, const char* file) {
    GError* error = NULL;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(file, &error);
    if (!certificate) {
        fprintf(stderr, "fair_webview: cannot read %s: %s\n", file, error->message);
        g_error_free(error);
        return;
    }
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, "localhost");
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, "127.0.0.1");
    g_object_unref(certificate);
}

int main(int argc, char** argv) {
    const char* origin = NULL;
    const char* certificate = NULL;
    for (int i = 1; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "--origin") == 0) origin = argv[++i];
        else if (strcmp(argv[i], "--trust-cert") == 0) certificate = argv[++i];
    }
    if (!origin) {
        fprintf(stderr, "usage: fair_webview --origin https://HOST:PORT [--trust-cert PEM-FILE]\n");
        return 2;
    }
    page_html = g_strdup_printf(
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Fair</title>"
        "<style>body{display:grid;place-items:center;height:100vh;margin:0;background:#FEF2D8;"
        "font:15px/1.5 sans-serif}</style></head>"
        "<body><main>A minimal web view that probes its origin</main><script>"
        "fetch('%s/manifest.webmanifest',{cache:'no-store',mode:'no-cors'})"
        ".then(function(){location.replace('%s/dashboard');});"
        "</script></body></html>",
        origin, origin);
    gtk_init(&argc, &argv);

    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "fair", serve_page, NULL, NULL);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "fair");
    if (certificate) trust_certificate(context, certificate);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1320, 860);  /* the size ZUVO opens at */
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "fair://page/index.html");
    gtk_widget_show_all(window);

    gtk_main();
    g_free(page_html);
    return 0;
}
