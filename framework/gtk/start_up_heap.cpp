#include "framework/gtk/start_up_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zuvo::fw::gtk {

namespace {

std::string_view scheme_of(std::string_view url) {
    const auto colon = url.find(':');
    return colon == std::string_view::npos ? std::string_view{} : url.substr(0, colon);
}

}  // namespace

start_up_heap::~start_up_heap() {
    if (source_) g_source_remove(source_);
}

void start_up_heap::page_loaded(std::string_view url, std::string_view start_page) {
    if (released_ || url.empty() || scheme_of(url) == scheme_of(start_page)) return;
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
