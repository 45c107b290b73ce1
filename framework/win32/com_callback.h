#pragma once
// A COM handler object around a C++ callable: the WebView2 API takes its completion and event
// handlers as objects with one Invoke method, reference-counted by the API.
//
//   auto handler = make_callback<ICoreWebView2NavigationStartingEventHandler>(
//       IID_ICoreWebView2NavigationStartingEventHandler,
//       [this](ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) { ...; return S_OK; });
#include <utility>

#include <unknwn.h>

#include "framework/win32/com_object.h"
#include "framework/win32/com_ptr.h"

namespace zuvo::fw::win32 {

namespace detail {

template <class Interface, class Function, class Signature>
class callback_object;

template <class Interface, class Function, class... Args>
class callback_object<Interface, Function, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final
    : public com_object<Interface> {
public:
    callback_object(REFIID iid, Function function) : com_object<Interface>({&iid_}), iid_(iid), function_(std::move(function)) {}

    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

private:
    IID iid_;
    Function function_;
};

}  // namespace detail

// The handler holds `function` (and what it captures) until the API releases the handler.
template <class Interface, class Function>
com_ptr<Interface> make_callback(REFIID iid, Function function) {
    using object = detail::callback_object<Interface, Function, decltype(&Interface::Invoke)>;
    return com_ptr<Interface>::adopt(new object(iid, std::move(function)));
}

}  // namespace zuvo::fw::win32
