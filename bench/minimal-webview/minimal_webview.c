/* The least a GTK + WebKitGTK program can do to show a page: one window, one built-in page
 * served through a custom scheme. It prints the CLOCK_MONOTONIC time (seconds) at which the page's
 * load finished, then exits; with --hold it stays open until it is ended (for memory readings).
 * The start-up benchmarks measure against it. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

static const char page_html[] =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Minimal</title>"
    "<style>body{display:grid;place-items:center;height:100vh;margin:0;background:#FEF2D8;"
    "font:15px/1.5 sans-serif}</style></head>"
    "<body><main>A minimal web view</main></body></html>";

static gboolean hold_open = FALSE;

static void serve_page(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    GInputStream* stream = g_memory_input_stream_new_from_data(page_html, sizeof page_html - 1, NULL);
    webkit_uri_scheme_request_finish(request, stream, sizeof page_html - 1, "text/html");
    g_object_unref(stream);
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer unused) {
    (void)view;
    (void)unused;
    if (event != WEBKIT_LOAD_FINISHED) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    printf("load-finished %lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    fflush(stdout);
    if (!hold_open) gtk_main_quit();
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--hold") == 0) hold_open = TRUE;
    gtk_init(&argc, &argv);

    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "minimal", serve_page, NULL, NULL);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1320, 860);  /* the size ZUVO opens at */
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget* view = webkit_web_view_new_with_context(context);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "minimal://page/index.html");
    gtk_widget_show_all(window);

    gtk_main();
    return 0;
}
