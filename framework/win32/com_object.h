#pragma once
// The reference counting and QueryInterface of a COM object of ours that implements `Interface`
// (and, by single inheritance, the interfaces it derives from, all at the object's address). The
// object starts with one reference, which com_ptr::adopt takes, and deletes itself at the last
// Release.
#include <atomic>
#include <initializer_list>
#include <vector>

#include <unknwn.h>

namespace zuvo::fw::win32 {

template <class Interface>
class com_object : public Interface {
public:
    // `interfaces`: the IIDs it answers besides IUnknown's; they must outlive the object (the
    // SDK's IID constants do).
    explicit com_object(std::initializer_list<const IID*> interfaces) : interfaces_(interfaces) {}
    com_object(const com_object&) = delete;
    com_object& operator=(const com_object&) = delete;
    virtual ~com_object() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        bool known = IsEqualIID(iid, IID_IUnknown);
        for (const IID* each : interfaces_) known = known || IsEqualIID(iid, *each);
        if (!known) return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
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

}  // namespace zuvo::fw::win32
