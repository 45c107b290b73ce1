#include "framework/gtk/start_up_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zuvo::fw::gtk {

start_up_heap::~start_up_heap() {
    g_clear_handle_id(&source_, g_source_remove);
}

void start_up_heap::page_loaded(const std::string& url, const std::string& start_page) {
    if (released_) return;
    // Interned by GLib, so equal schemes are the same pointer.
    const char* scheme = g_uri_peek_scheme(url.c_str());
    if (!scheme || scheme == g_uri_peek_scheme(start_page.c_str())) return;
    released_ = true;
    // After the page's own work of this turn, so that what it frees goes back too.
    source_ = g_idle_add_full(G_PRIORITY_LOW, release_cb, this, nullptr);
}

gboolean start_up_heap::release_cb(gpointer self) {
    static_cast<start_up_heap*>(self)->source_ = 0;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return G_SOURCE_REMOVE;
}

}  // namespace zuvo::fw::gtk
