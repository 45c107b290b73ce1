#pragma once
// The stand-in's objects: the framework's COM object base (reference counting, QueryInterface
// over the IIDs of the interface chain), counted while alive. Each derives from the generated
// stub of its most derived interface (stubs::X_stub).
#include <atomic>
#include <initializer_list>
#include <utility>

#include "framework/win32/com_object.h"
#include "framework/win32/com_ptr.h"
#include "framework/win32/webview2_sdk.h"

namespace standin {

using zuvo::fw::win32::com_ptr;

// How many of the stand-in's objects are alive: a test that releases everything it holds sees
// this fall back.
std::atomic<long>& live_object_count();

template <class Stub>
class com_object : public zuvo::fw::win32::com_object<Stub> {
public:
    explicit com_object(std::initializer_list<const IID*> interfaces) : zuvo::fw::win32::com_object<Stub>(interfaces) {
        ++live_object_count();
    }
    ~com_object() override { --live_object_count(); }
};

// A new object of T, held by its first reference.
template <class T, class... Args>
com_ptr<T> make_object(Args&&... args) {
    return com_ptr<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace standin
