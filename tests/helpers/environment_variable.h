#pragma once
// Setting and removing an environment variable of the test process, on both systems.
#include <stdlib.h>

namespace zuvo::testing {

// Sets `name` to `value`, or removes it when `value` is null.
inline void set_environment_variable(const char* name, const char* value) {
#if defined(_WIN32)
    // An empty value removes the variable.
    ::_putenv_s(name, value ? value : "");
#else
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
#endif
}

}  // namespace zuvo::testing
