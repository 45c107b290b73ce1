#pragma once
// An owning pointer to a COM interface: one reference, released when the pointer goes. mingw-w64
// has neither WRL nor ATL, so the window backend and its test engine use this.
#include <utility>

#include <unknwn.h>

namespace zuvo::fw::win32 {

template <class T>
class com_ptr {
public:
    com_ptr() = default;
    com_ptr(std::nullptr_t) {}
    // Takes a reference that the caller already holds (an out-parameter's).
    static com_ptr adopt(T* raw) {
        com_ptr p;
        p.raw_ = raw;
        return p;
    }
    // Adds a reference of its own to a borrowed pointer (a callback's argument).
    static com_ptr share(T* raw) {
        if (raw) raw->AddRef();
        return adopt(raw);
    }
    com_ptr(const com_ptr& other) : raw_(other.raw_) {
        if (raw_) raw_->AddRef();
    }
    com_ptr(com_ptr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    com_ptr& operator=(com_ptr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~com_ptr() { reset(); }

    void reset() {
        if (auto* raw = std::exchange(raw_, nullptr)) raw->Release();
    }
    T* get() const { return raw_; }
    T* operator->() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    // For an out-parameter: releases what it holds and lets the call write a new reference.
    T** put() {
        reset();
        return &raw_;
    }
    // Asks for another interface of the same object; empty when the object has none.
    template <class U>
    com_ptr<U> query(REFIID iid) const {
        U* other = nullptr;
        if (!raw_ || FAILED(raw_->QueryInterface(iid, reinterpret_cast<void**>(&other)))) return {};
        return com_ptr<U>::adopt(other);
    }

private:
    T* raw_ = nullptr;
};

}  // namespace zuvo::fw::win32
