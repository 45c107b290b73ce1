#pragma once
// The navigations of a web view's frames, each known as a frame's when the engine asks about it:
// every frame is followed from its creation (ICoreWebView2_4 for the top document's frames,
// ICoreWebView2Frame7 for frames inside frames) and its own NavigationStarting is asked. Where the
// engine cannot follow a frame that way (an older runtime), the view's FrameNavigationStarting,
// which covers every frame, is asked as well.
#include <functional>
#include <memory>
#include <vector>

#include "framework/win32/com_ptr.h"
#include "framework/win32/webview2_sdk.h"
#include "support/result.h"

namespace zuvo::fw::win32 {

class frame_navigations {
public:
    // Answers one frame navigation; it sets the arguments' Cancel to refuse it.
    using judge = std::function<void(ICoreWebView2NavigationStartingEventArgs* args)>;

    frame_navigations();
    ~frame_navigations();
    frame_navigations(const frame_navigations&) = delete;
    frame_navigations& operator=(const frame_navigations&) = delete;

    result<void> watch(ICoreWebView2* core, judge on_frame_navigation);
    // Removes every handler and lets go of the frames.
    void stop();

private:
    struct followed_frame;

    void follow(ICoreWebView2Frame* frame);
    // Frames the engine said are gone are let go of at the next frame's creation, outside their
    // own Destroyed event.
    void forget_destroyed();
    void ask_the_view_too();

    com_ptr<ICoreWebView2> core_;
    com_ptr<ICoreWebView2_4> core4_;
    judge judge_;
    EventRegistrationToken created_token_{};
    bool created_added_ = false;
    EventRegistrationToken view_frames_token_{};
    bool view_frames_added_ = false;
    std::vector<std::unique_ptr<followed_frame>> frames_;
};

}  // namespace zuvo::fw::win32
