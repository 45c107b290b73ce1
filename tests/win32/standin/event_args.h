/*
 * Carries an event's data to its handlers and their answers back. The raising code makes one
 * arguments object, passes it to the handlers in turn, then reads its public fields directly
 * instead of through the COM getters. Where an event can be deferred, the object owns a
 * deferral_gate: GetDeferral counts it up, Complete counts it down, and the raising code gives the
 * gate its continuation when the handlers have returned. That continuation captures the arguments,
 * which keeps them alive until it has run.
 */
#pragma once
// The event arguments the stand-in raises, with their documented members. The engine reads what
// the handlers wrote (Cancel, Handled, Response, State...) once they have all returned and every
// deferral taken has been completed.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tests/win32/standin/com_object.h"
#include "tests/win32/standin/engine.h"
#include "tests/win32/standin/stubs.h"
#include "tests/win32/standin/text.h"

namespace standin {

// Answered by the stand-in's own responses alone: the engine reads their headers as given.
extern const IID IID_standin_response;

// T is deduced from both parameters, so a bool member going out as BOOL needs give<BOOL> spelled
// out: bool and BOOL would be conflicting deductions.
template <class T>
HRESULT give(T value, T* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// The caller receives a reference of its own and has to release it. An empty pointer is no error:
// it gives null with S_OK, as for a response that no handler has set.
template <class I>
HRESULT give_object(const com_ptr<I>& object, I** out) {
    if (!out) return E_POINTER;
    *out = object.get();
    if (*out) (*out)->AddRef();
    return S_OK;
}

// Holds the rest of an event back until every deferral taken from its arguments is completed;
// the rest then runs from the queue.
class deferral_gate {
public:
    // Counts while the rest is still held here; once the rest has been posted, a further deferral
    // delays nothing.
    void take() { ++outstanding_; }
    // Can come while the handlers still run: the count may then reach 0, but `rest_` is empty and
    // nothing is posted. With two deferrals, one completed inside the handler, the count is 1 when
    // handlers_done stores the rest, and the last Complete posts it.
    void complete() {
        --outstanding_;
        release_if_done();
    }
    // After the handlers have returned.
    void handlers_done(std::function<void()> rest) {
        // Stored before the test, so that an event without deferrals, or with all of them
        // completed already, goes on from here.
        rest_ = std::move(rest);
        release_if_done();
    }

private:
    void release_if_done() {
        // Posted and not called, so the rest does not run inside a handler's call to Complete. The
        // exchange empties `rest_`, which makes it run once and also breaks a circle of
        // references: the rest captures the arguments, and they own this gate.
        if (outstanding_ == 0 && rest_) the_engine().queue.post(std::exchange(rest_, nullptr));
    }
    // Deferrals taken and not yet completed.
    int outstanding_ = 0;
    // Empty until the handlers have returned, and again once posted.
    std::function<void()> rest_;
};

// Shares ownership of the gate, so it can be completed after the handler has let go of the
// arguments. The count goes down through Complete, not through releasing this object.
class deferral final : public com_object<stubs::ICoreWebView2Deferral_stub> {
public:
    explicit deferral(std::shared_ptr<deferral_gate> gate)
        : com_object({&IID_ICoreWebView2Deferral}), gate_(std::move(gate)) {}
    HRESULT STDMETHODCALLTYPE Complete() override {
        if (HRESULT thread = the_engine().check_thread(); FAILED(thread)) return thread;
        // An empty gate marks a deferral already completed. Without this test a second Complete
        // would lower the count again and could let the event go on while another handler's
        // deferral is open.
        if (!gate_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        std::exchange(gate_, nullptr)->complete();
        return S_OK;
    }

private:
    std::shared_ptr<deferral_gate> gate_;
};

// The pointer is tested before the gate is touched: a failed call that had raised the count would
// leave nobody to lower it.
inline HRESULT take_deferral(const std::shared_ptr<deferral_gate>& gate, ICoreWebView2Deferral** out) {
    if (!out) return E_POINTER;
    gate->take();
    *out = new deferral(gate);
    return S_OK;
}

// Has no deferral, so `cancel` is final as soon as the handlers have returned. A redirect raises
// the event again with a new object that has `redirected` set and the same id.
class navigation_starting_args final : public com_object<stubs::ICoreWebView2NavigationStartingEventArgs_stub> {
public:
    navigation_starting_args(std::string uri, bool user_initiated, bool redirected, UINT64 id)
        : com_object({&IID_ICoreWebView2NavigationStartingEventArgs}), uri(std::move(uri)),
          user_initiated(user_initiated), redirected(redirected), id(id) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri, out); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return give<BOOL>(user_initiated, out); }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* out) override { return give<BOOL>(redirected, out); }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return give<BOOL>(cancel, out); }
    // Any nonzero BOOL is stored as true, so a 2 written here reads back as TRUE, which is 1.
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
        cancel = value != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override { return give(id, out); }

    const std::string uri;
    const bool user_initiated;
    const bool redirected;
    const UINT64 id;
    bool cancel = false;
};

// The two results are held as given and do not follow from each other: a page answered with status
// 404 completes with IsSuccess FALSE and the status UNKNOWN, the same status that a success
// carries.
class navigation_completed_args final : public com_object<stubs::ICoreWebView2NavigationCompletedEventArgs_stub> {
public:
    navigation_completed_args(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id)
        : com_object({&IID_ICoreWebView2NavigationCompletedEventArgs}), success_(success), status_(status), id_(id) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* out) override { return give<BOOL>(success_, out); }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* out) override { return give(status_, out); }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override { return give(id_, out); }

private:
    bool success_;
    COREWEBVIEW2_WEB_ERROR_STATUS status_;
    UINT64 id_;
};

// Made by navigation_commit_step with true, when the new document's URL differs from the one
// before.
class source_changed_args final : public com_object<stubs::ICoreWebView2SourceChangedEventArgs_stub> {
public:
    explicit source_changed_args(bool new_document)
        : com_object({&IID_ICoreWebView2SourceChangedEventArgs}), new_document_(new_document) {}
    HRESULT STDMETHODCALLTYPE get_IsNewDocument(BOOL* out) override { return give<BOOL>(new_document_, out); }

private:
    bool new_document_;
};

// `error_page` covers both an address that could not be reached and a response with a status of
// 400 or more. The id is the one NavigationStarting carried, so a handler can match the two
// events.
class content_loading_args final : public com_object<stubs::ICoreWebView2ContentLoadingEventArgs_stub> {
public:
    content_loading_args(bool error_page, UINT64 id)
        : com_object({&IID_ICoreWebView2ContentLoadingEventArgs}), error_page_(error_page), id_(id) {}
    HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* out) override { return give<BOOL>(error_page_, out); }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* out) override { return give(id_, out); }

private:
    bool error_page_;
    UINT64 id_;
};

// `uri` and `user_initiated` are public because raise_new_window uses them again, to start the
// navigation in the window that a handler supplied.
class new_window_args final : public com_object<stubs::ICoreWebView2NewWindowRequestedEventArgs_stub> {
public:
    new_window_args(std::string uri, bool user_initiated)
        : com_object({&IID_ICoreWebView2NewWindowRequestedEventArgs}), uri(std::move(uri)),
          user_initiated(user_initiated) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri, out); }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* value) override;  // webview.cpp: must be the stand-in's
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** out) override { return give_object(new_window, out); }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled = value != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return give<BOOL>(handled, out); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return give<BOOL>(user_initiated, out); }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override { return take_deferral(gate, out); }

    const std::string uri;
    const bool user_initiated;
    bool handled = false;
    // The reference keeps the supplied view alive until the deferred rest has looked at it, even
    // if the handler releases its own right away.
    com_ptr<ICoreWebView2> new_window;
    std::shared_ptr<deferral_gate> gate = std::make_shared<deferral_gate>();
};

// Holds the same message in two forms. The JSON text "hi" keeps its quotes, while the string form
// is the bare hi.
class web_message_args final : public com_object<stubs::ICoreWebView2WebMessageReceivedEventArgs_stub> {
public:
    // `as_string` is the message's text when the value posted was a string.
    web_message_args(std::string source, std::string json, std::optional<std::string> as_string)
        : com_object({&IID_ICoreWebView2WebMessageReceivedEventArgs}), source_(std::move(source)),
          json_(std::move(json)), as_string_(std::move(as_string)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return copy_out(source_, out); }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override { return copy_out(json_, out); }
    // A message such as {"a":1} has no string form: the caller gets E_INVALIDARG and a null
    // pointer, so there is nothing to free.
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
        if (!out) return E_POINTER;
        if (!as_string_) {
            *out = nullptr;
            return E_INVALIDARG;
        }
        return copy_out(*as_string_, out);
    }

private:
    std::string source_;
    std::string json_;
    // Optional, and not just empty, so that a posted string without characters still counts as a
    // string.
    std::optional<std::string> as_string_;
};

// Handlers read the kind while the view is still open; when the browser process has exited, the
// view is closed after they have returned.
class process_failed_args final : public com_object<stubs::ICoreWebView2ProcessFailedEventArgs_stub> {
public:
    explicit process_failed_args(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
        : com_object({&IID_ICoreWebView2ProcessFailedEventArgs}), kind_(kind) {}
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
        return give(kind_, out);
    }

private:
    COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// The setters change what later handlers of the same event read. The engine files its result under
// the URL that request_resource was given, not under `uri`.
class web_resource_request final : public com_object<stubs::ICoreWebView2WebResourceRequest_stub> {
public:
    explicit web_resource_request(std::string uri)
        : com_object({&IID_ICoreWebView2WebResourceRequest}), uri(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri, out); }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR value) override {
        uri = utf8(value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override { return copy_out(method, out); }
    HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR value) override {
        method = utf8(value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override { return give_object(content, out); }
    HRESULT STDMETHODCALLTYPE put_Content(IStream* value) override {
        content = com_ptr<IStream>::share(value);
        return S_OK;
    }

    std::string uri;
    std::string method = "GET";
    com_ptr<IStream> content;
};

// Answers a second, private interface id besides the documented one. read_response asks for it to
// learn that a response is of this class, and only then casts to it to reach `headers`.
class web_resource_response final : public com_object<stubs::ICoreWebView2WebResourceResponse_stub> {
public:
    web_resource_response(com_ptr<IStream> content, int status, std::string reason, std::string headers)
        : com_object({&IID_ICoreWebView2WebResourceResponse, &IID_standin_response}), content(std::move(content)), status(status),
          reason(std::move(reason)), headers(std::move(headers)) {}
    HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override { return give_object(content, out); }
    HRESULT STDMETHODCALLTYPE put_Content(IStream* value) override {
        content = com_ptr<IStream>::share(value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_StatusCode(int* out) override { return give(status, out); }
    HRESULT STDMETHODCALLTYPE put_StatusCode(int value) override {
        status = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* out) override { return copy_out(reason, out); }
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR value) override {
        reason = utf8(value);
        return S_OK;
    }

    com_ptr<IStream> content;
    int status;
    std::string reason;
    std::string headers;
};

// The request is made together with the arguments, so the handlers of one event all see the same
// request object. Of several responses set, the last one counts.
class web_resource_requested_args final : public com_object<stubs::ICoreWebView2WebResourceRequestedEventArgs_stub> {
public:
    web_resource_requested_args(std::string uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
        : com_object({&IID_ICoreWebView2WebResourceRequestedEventArgs}),
          request(make_object<web_resource_request>(std::move(uri))), context(context) {}
    // give_object does not fit here: its type would be deduced as the class from the member and as
    // the interface from `out`. The request exists from construction on, so it needs no null test
    // before AddRef.
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
        if (!out) return E_POINTER;
        *out = request.get();
        request->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** out) override {
        return give_object(response, out);
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
        response = com_ptr<ICoreWebView2WebResourceResponse>::share(value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override { return take_deferral(gate, out); }
    HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* out) override {
        return give(context, out);
    }

    com_ptr<web_resource_request> request;
    const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
    // While this is empty the request counts as unanswered, and a navigation goes on to the
    // engine's own redirects and unreachable addresses.
    com_ptr<ICoreWebView2WebResourceResponse> response;
    std::shared_ptr<deferral_gate> gate = std::make_shared<deferral_gate>();
};

// `accepted` and `result_text` are the answers that raise_script_dialog copies out after the last
// deferral.
class script_dialog_args final : public com_object<stubs::ICoreWebView2ScriptDialogOpeningEventArgs_stub> {
public:
    script_dialog_args(std::string uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, std::string message)
        : com_object({&IID_ICoreWebView2ScriptDialogOpeningEventArgs}), uri_(std::move(uri)), kind_(kind),
          message_(std::move(message)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri_, out); }
    HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* out) override { return give(kind_, out); }
    HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* out) override { return copy_out(message_, out); }
    // There is no way back from this: once one handler has accepted, a later one cannot dismiss
    // the dialog.
    HRESULT STDMETHODCALLTYPE Accept() override {
        accepted = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* out) override { return copy_out("", out); }
    HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* out) override { return copy_out(result_text, out); }
    HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR value) override {
        result_text = utf8(value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override { return take_deferral(gate, out); }

    bool accepted = false;
    std::string result_text;
    std::shared_ptr<deferral_gate> gate = std::make_shared<deferral_gate>();

private:
    std::string uri_;
    COREWEBVIEW2_SCRIPT_DIALOG_KIND kind_;
    std::string message_;
};

// A decision can be made long after the handler has returned, through the deferral;
// raise_permission reads `state` at the end and not before.
class permission_args final : public com_object<stubs::ICoreWebView2PermissionRequestedEventArgs_stub> {
public:
    permission_args(std::string uri, COREWEBVIEW2_PERMISSION_KIND kind, bool user_initiated)
        : com_object({&IID_ICoreWebView2PermissionRequestedEventArgs}), uri_(std::move(uri)), kind_(kind),
          user_initiated_(user_initiated) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri_, out); }
    HRESULT STDMETHODCALLTYPE get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND* out) override { return give(kind_, out); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override { return give<BOOL>(user_initiated_, out); }
    HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_PERMISSION_STATE* out) override { return give(state, out); }
    HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE value) override {
        state = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override { return take_deferral(gate, out); }

    // Stays at DEFAULT when no handler decides, and of several decisions the last one stands.
    COREWEBVIEW2_PERMISSION_STATE state = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
    std::shared_ptr<deferral_gate> gate = std::make_shared<deferral_gate>();

private:
    std::string uri_;
    COREWEBVIEW2_PERMISSION_KIND kind_;
    bool user_initiated_;
};

class download_operation final : public com_object<stubs::ICoreWebView2DownloadOperation_stub> {
public:
    explicit download_operation(std::string uri) : com_object({&IID_ICoreWebView2DownloadOperation}), uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return copy_out(uri_, out); }

private:
    std::string uri_;
};

// `cancel` and `handled` are separate answers: a handler can set either without the other, and
// raise_download reports both.
class download_args final : public com_object<stubs::ICoreWebView2DownloadStartingEventArgs_stub> {
public:
    explicit download_args(std::string uri)
        : com_object({&IID_ICoreWebView2DownloadStartingEventArgs}),
          operation_(make_object<download_operation>(std::move(uri))) {}
    // Written out for the same reason as get_Request: the member's type is the class and not the
    // interface. The operation lives as long as the arguments, and longer if the caller keeps its
    // reference.
    HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** out) override {
        if (!out) return E_POINTER;
        *out = operation_.get();
        operation_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override { return give<BOOL>(cancel, out); }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
        cancel = value != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* out) override { return copy_out(result_file_path, out); }
    HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR value) override {
        result_file_path = utf8(value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* out) override { return give<BOOL>(handled, out); }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
        handled = value != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override { return take_deferral(gate, out); }

    bool cancel = false;
    bool handled = false;
    // Not filled in beforehand: a handler that reads it before one has been set gets an empty
    // text.
    std::string result_file_path;
    std::shared_ptr<deferral_gate> gate = std::make_shared<deferral_gate>();

private:
    com_ptr<download_operation> operation_;
};

// A handler may keep the frame beyond the event. Once the frame is destroyed the object stays
// valid, but its calls answer ERROR_INVALID_STATE, apart from IsDestroyed and the removal of
// handlers.
class frame_created_args final : public com_object<stubs::ICoreWebView2FrameCreatedEventArgs_stub> {
public:
    explicit frame_created_args(com_ptr<ICoreWebView2Frame> frame)
        : com_object({&IID_ICoreWebView2FrameCreatedEventArgs}), frame_(std::move(frame)) {}
    HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** out) override { return give_object(frame_, out); }

private:
    com_ptr<ICoreWebView2Frame> frame_;
};

}  // namespace standin
