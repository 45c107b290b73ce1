#include "src/navigation/launch_limit.h"

namespace zuvo::navigation {

bool launch_limit::admit(const launch_cause& cause, clock::time_point now) {
    // A gesture with no press behind it is the program's own script (the sign-in hand-off) or
    // a page's: it gets no more than a script does.
    const bool fresh_press = cause.user_gesture && cause.input_serial != 0 && last_press_ != cause.input_serial;
    if (!fresh_press && last_launch_ && now - *last_launch_ < launch_interval) return false;
    if (cause.user_gesture && cause.input_serial != 0) last_press_ = cause.input_serial;
    last_launch_ = now;
    return true;
}

}  // namespace zuvo::navigation
