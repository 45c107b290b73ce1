// The top-frame guard of the Windows page scripts, evaluated by a real JavaScript engine (the GTK
// backend's): the very text the Windows web view registers runs in a top document and does
// nothing in a frame, for the program's own page scripts too.
#include <jsc/jsc.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/top_frame_script.h"
#include "src/page_scripts/page_scripts.h"

namespace zuvo::fw {
namespace {

// A global object standing for one document's window: its own top, or a frame's, whose top is
// another window. What the page scripts touch of the document is counted.
struct document_under_test {
    explicit document_under_test(bool top) : js(jsc_context_new()) {
        run(std::string("var window = this; window.top = ") + (top ? "window" : "{}") +
            "; var listeners = 0; var document = { addEventListener: function () { listeners++; } };");
    }
    ~document_under_test() { g_object_unref(js); }
    document_under_test(const document_under_test&) = delete;
    document_under_test& operator=(const document_under_test&) = delete;

    void run(const std::string& script) {
        // Only the exception matters; the value is dropped at once.
        g_object_unref(jsc_context_evaluate(js, script.c_str(), static_cast<gssize>(script.size())));
        JSCException* thrown = jsc_context_get_exception(js);
        EXPECT_EQ(thrown, nullptr) << (thrown ? jsc_exception_get_message(thrown) : "") << "\n" << script;
        jsc_context_clear_exception(js);
    }
    std::string value_of(const char* expression) {
        g_autoptr(JSCValue) value = jsc_context_evaluate(js, expression, -1);
        g_autofree char* text = jsc_value_to_string(value);
        return text;
    }

    JSCContext* js;
};

TEST(top_frame_script, runs_in_the_top_document_and_nowhere_else) {
    for (const bool top : {true, false}) {
        SCOPED_TRACE(top ? "top document" : "frame");
        document_under_test document(top);
        document.run(top_frame_only("var ran = true; // a closing line comment"));
        EXPECT_EQ(document.value_of("typeof ran === 'undefined' ? 'no' : String(ran)"), top ? "true" : "no");
    }
}

TEST(top_frame_script, keeps_the_page_scripts_to_the_top_document) {
    for (const bool top : {true, false}) {
        SCOPED_TRACE(top ? "top document" : "frame");
        document_under_test document(top);
        document.run(top_frame_only(window::shortcut_script));
        document.run(top_frame_only(window::bridge_script("https://app.zuvojourneys.com", "/dashboard", "2.9.0")));
        EXPECT_EQ(document.value_of("String(listeners)"), top ? "1" : "0");
        EXPECT_EQ(document.value_of("window.__ZUVO_DESKTOP__ ? window.__ZUVO_DESKTOP__.start : 'none'"),
                  top ? "/dashboard" : "none");
    }
}

}  // namespace
}  // namespace zuvo::fw
