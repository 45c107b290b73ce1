#pragma once
// The embedded web view of a window. Calls are made on the UI thread and take effect at once.
#include <string>

#include "support/result.h"

namespace zuvo::fw {

class web_view {
public:
    virtual ~web_view() = default;
    // Starts a top-level navigation; it passes the window's navigation hook like any other.
    virtual result<void> navigate(const std::string& url) = 0;
    // Hands a script to the current top-level document without waiting for it to run.
    virtual result<void> evaluate_script(const std::string& script) = 0;
    // The URL of the document shown now.
    virtual result<std::string> url() const = 0;
};

}  // namespace zuvo::fw
