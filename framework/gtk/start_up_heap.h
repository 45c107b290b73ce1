#pragma once
// Hands the heap's free pages back to the system once the window has left its start-up page and
// loaded its first page from the network. Setting up the toolkit and the engine, and showing the
// start-up page, allocate and free a great deal; the allocator keeps what was freed resident for
// reuse, a megabyte or more that a long-running window does not need again.
#include <glib.h>

#include <string>

namespace zuvo::fw::gtk {

class start_up_heap {
public:
    start_up_heap() = default;
    ~start_up_heap();
    start_up_heap(const start_up_heap&) = delete;
    start_up_heap& operator=(const start_up_heap&) = delete;

    // For every finished page load of the window; `start_page` is its built-in first page.
    // The first load of a page under another scheme releases the pages at the next idle moment.
    void page_loaded(const std::string& url, const std::string& start_page);

private:
    static gboolean release_cb(gpointer self);

    guint source_ = 0;
    bool released_ = false;
};

}  // namespace zuvo::fw::gtk
