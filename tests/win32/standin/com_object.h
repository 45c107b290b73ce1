#pragma once
// The reference counting and QueryInterface of the stand-in's objects. Each derives from the
// generated stub of its most derived interface (stubs::X_stub) and answers the IIDs of that
// interface's chain: single inheritance puts them all at the object's address.
#include <atomic>
#include <initializer_list>
#include <vector>

#include "framework/win32/com_ptr.h"
#include "framework/win32/webview2_sdk.h"

namespace standin {

using zuvo::fw::win32::com_ptr;

// How many of the stand-in's objects are alive: a test that releases everything it holds sees
// this fall back.
std::atomic<long>& live_object_count();

template <class Stub>
class com_object : public Stub {
public:
    explicit com_object(std::initializer_list<const IID*> interfaces) : interfaces_(interfaces) {
        ++live_object_count();
    }
    com_object(const com_object&) = delete;
    com_object& operator=(const com_object&) = delete;
    virtual ~com_object() { --live_object_count(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        bool known = IsEqualIID(iid, IID_IUnknown);
        for (const IID* each : interfaces_) known = known || IsEqualIID(iid, *each);
        if (!known) return E_NOINTERFACE;
        *out = static_cast<Stub*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::vector<const IID*> interfaces_;
    std::atomic<ULONG> references_{1};
};

// A new object of T, held by its first reference.
template <class T, class... Args>
com_ptr<T> make_object(Args&&... args) {
    return com_ptr<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace standin
