#include "framework/win32/frame_navigations.h"

#include <algorithm>

#include "framework/win32/com_callback.h"

namespace zuvo::fw::win32 {

struct frame_navigations::followed_frame {
    com_ptr<ICoreWebView2Frame> frame;
    com_ptr<ICoreWebView2Frame2> frame2;
    com_ptr<ICoreWebView2Frame7> frame7;
    EventRegistrationToken navigation_token{}, children_token{}, destroyed_token{};
    bool navigation_added = false, children_added = false, destroyed_added = false;
    bool destroyed = false;

    void remove_handlers() {
        if (navigation_added) frame2->remove_NavigationStarting(navigation_token);
        if (children_added) frame7->remove_FrameCreated(children_token);
        if (destroyed_added) frame->remove_Destroyed(destroyed_token);
        navigation_added = children_added = destroyed_added = false;
    }
};

frame_navigations::frame_navigations() = default;
frame_navigations::~frame_navigations() { stop(); }

result<void> frame_navigations::watch(ICoreWebView2* core, judge on_frame_navigation) {
    stop();
    core_ = com_ptr<ICoreWebView2>::share(core);
    judge_ = std::move(on_frame_navigation);
    core4_ = core_.query<ICoreWebView2_4>(IID_ICoreWebView2_4);
    if (!core4_) {
        ask_the_view_too();
        return view_frames_added_ ? result<void>{} : fail("the web engine reports no frame navigations");
    }
    auto created = make_callback<ICoreWebView2FrameCreatedEventHandler>(
        IID_ICoreWebView2FrameCreatedEventHandler, [this](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* args) {
            com_ptr<ICoreWebView2Frame> frame;
            if (SUCCEEDED(args->get_Frame(frame.put())) && frame) follow(frame.get());
            return S_OK;
        });
    if (FAILED(core4_->add_FrameCreated(created.get(), &created_token_))) {
        ask_the_view_too();
        return view_frames_added_ ? result<void>{} : fail("the web engine reports no frames");
    }
    created_added_ = true;
    return {};
}

void frame_navigations::stop() {
    for (auto& followed : frames_) followed->remove_handlers();
    frames_.clear();
    if (created_added_) core4_->remove_FrameCreated(created_token_);
    if (view_frames_added_) core_->remove_FrameNavigationStarting(view_frames_token_);
    created_added_ = view_frames_added_ = false;
    core4_.reset();
    core_.reset();
}

void frame_navigations::follow(ICoreWebView2Frame* raw) {
    forget_destroyed();
    auto followed = std::make_unique<followed_frame>();
    followed->frame = com_ptr<ICoreWebView2Frame>::share(raw);
    followed->frame2 = followed->frame.query<ICoreWebView2Frame2>(IID_ICoreWebView2Frame2);
    followed->frame7 = followed->frame.query<ICoreWebView2Frame7>(IID_ICoreWebView2Frame7);
    followed_frame* self = followed.get();

    if (followed->frame2) {
        auto navigation = make_callback<ICoreWebView2FrameNavigationStartingEventHandler>(
            IID_ICoreWebView2FrameNavigationStartingEventHandler,
            [this](ICoreWebView2Frame*, ICoreWebView2NavigationStartingEventArgs* args) {
                judge_(args);
                return S_OK;
            });
        followed->navigation_added =
            SUCCEEDED(followed->frame2->add_NavigationStarting(navigation.get(), &followed->navigation_token));
    }
    if (followed->frame7) {
        auto children = make_callback<ICoreWebView2FrameChildFrameCreatedEventHandler>(
            IID_ICoreWebView2FrameChildFrameCreatedEventHandler,
            [this](ICoreWebView2Frame*, ICoreWebView2FrameCreatedEventArgs* args) {
                com_ptr<ICoreWebView2Frame> child;
                if (SUCCEEDED(args->get_Frame(child.put())) && child) follow(child.get());
                return S_OK;
            });
        followed->children_added = SUCCEEDED(followed->frame7->add_FrameCreated(children.get(), &followed->children_token));
    }
    auto destroyed = make_callback<ICoreWebView2FrameDestroyedEventHandler>(
        IID_ICoreWebView2FrameDestroyedEventHandler, [self](ICoreWebView2Frame*, IUnknown*) {
            self->destroyed = true;
            return S_OK;
        });
    followed->destroyed_added = SUCCEEDED(followed->frame->add_Destroyed(destroyed.get(), &followed->destroyed_token));

    // A frame whose own navigations, or whose frames', the engine cannot report.
    if (!followed->navigation_added || !followed->children_added) ask_the_view_too();
    frames_.push_back(std::move(followed));
}

void frame_navigations::forget_destroyed() {
    auto gone = std::stable_partition(frames_.begin(), frames_.end(), [](const auto& f) { return !f->destroyed; });
    for (auto it = gone; it != frames_.end(); ++it) (*it)->remove_handlers();
    frames_.erase(gone, frames_.end());
}

void frame_navigations::ask_the_view_too() {
    if (view_frames_added_ || !core_) return;
    auto handler = make_callback<ICoreWebView2NavigationStartingEventHandler>(
        IID_ICoreWebView2NavigationStartingEventHandler,
        [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            judge_(args);
            return S_OK;
        });
    view_frames_added_ = SUCCEEDED(core_->add_FrameNavigationStarting(handler.get(), &view_frames_token_));
}

}  // namespace zuvo::fw::win32
