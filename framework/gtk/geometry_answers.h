#pragma once
// Waiting for the window manager to answer the program's own geometry and state requests.
//
// The window manager carries out the program's own moves, resizes and state changes later, with
// configure events that may pass through in-between positions (its own placement of a new window,
// the frame changing as it maximises). Those are not the user moving the window, so until the
// window shows what was asked, or a second has passed for a request the window manager adjusted
// or refused, configure events only update the last known geometry.
#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "framework/geometry.h"

namespace zuvo::fw::gtk {

class geometry_answers {
public:
    // What the program last asked for and the window does not show yet.
    struct asked_geometry {
        std::optional<physical_position> position;
        std::optional<physical_size> size;
        std::optional<bool> maximized;
        std::optional<bool> fullscreen;
    };

    // `on_given_up` runs when a second passed without the answer.
    explicit geometry_answers(std::function<void()> on_given_up) : on_given_up_(std::move(on_given_up)) {}
    ~geometry_answers();
    geometry_answers(const geometry_answers&) = delete;
    geometry_answers& operator=(const geometry_answers&) = delete;

    asked_geometry& asked() { return asked_; }
    const asked_geometry& asked() const { return asked_; }

    // A request went out: the second it is given starts again.
    void await();
    bool waiting() const { return timeout_ != 0; }
    // Whether `window` shows everything asked; the position and size are read only when needed.
    bool answered(GtkWidget* window, const std::function<std::optional<physical_position>()>& position,
                  const std::function<std::optional<physical_size>()>& size) const;
    // Nothing is awaited any more.
    void stop();

private:
    static gboolean on_timeout_cb(gpointer self);

    std::function<void()> on_given_up_;
    asked_geometry asked_;
    guint timeout_ = 0;
};

}  // namespace zuvo::fw::gtk
