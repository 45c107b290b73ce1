#pragma once
// Reads the error of a failed main-frame load of WebKitGTK into the window's load failure kinds.
#include <glib.h>

#include "framework/window.h"

namespace zuvo::fw::gtk {

// The engine's own network, policy, plug-in and download errors; GIO's I/O, name-resolver and TLS
// errors, which the engine passes on as they came from its network stack. An unknown error (and
// no error) is `other`, so it keeps the engine's own page.
load_failure load_failure_of(const GError* error);

}  // namespace zuvo::fw::gtk
