// Counted pointers: slots that hold one reference to a reference-counted object.
//
// Any class with AddRef and Release answering the new count can be held. An object whose
// counting interface lies inside it is held through that interface (TQRCountedPtr<IGWPart>).
#pragma once

#include "QRTypes.h"

#include <type_traits>
#include <utility>

// Stores the object in a raw slot. The new object gets its reference before the old one is
// released, and storing the object already held does nothing, so a slot holding the only
// reference of its object can be given that object again.
template <class T>
void QRAssignCountedPtr(T*& slot, std::type_identity_t<T>* object) noexcept
{
    if (slot == object)
        return;
    if (object)
        object->AddRef();
    T* old = slot;
    slot = object;
    if (old)
        old->Release();
}

// Empties the slot before releasing, so that a slot is never released twice. Answers what the
// release answered, 0 for an empty slot.
template <class T>
int32 ReleaseAndClear(T*& slot) noexcept
{
    T* old = slot;
    if (!old)
        return 0;
    slot = nullptr;
    return old->Release();
}

// ReleaseAndClear through a pointer to the slot, which may itself be null.
template <class T>
int32 ReleaseAndNull(T** slot) noexcept
{
    return slot ? ReleaseAndClear(*slot) : 0;
}

template <class T>
class TQRCountedPtr {
public:
    TQRCountedPtr() noexcept = default;
    // Shares the object: a reference is added.
    explicit TQRCountedPtr(T* object) noexcept { Assign(object); }
    TQRCountedPtr(const TQRCountedPtr& other) noexcept : TQRCountedPtr(other.fObject) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    TQRCountedPtr(const TQRCountedPtr<U>& other) noexcept : TQRCountedPtr(other.Get())
    {
    }
    TQRCountedPtr(TQRCountedPtr&& other) noexcept : fObject(std::exchange(other.fObject, nullptr)) {}
    ~TQRCountedPtr() { ReleaseAndClear(); }

    TQRCountedPtr& operator=(const TQRCountedPtr& other) noexcept
    {
        Assign(other.fObject);
        return *this;
    }
    TQRCountedPtr& operator=(TQRCountedPtr&& other) noexcept
    {
        Adopt(std::exchange(other.fObject, nullptr));
        return *this;
    }
    // Shares the object, as Assign does.
    TQRCountedPtr& operator=(T* object) noexcept
    {
        Assign(object);
        return *this;
    }

    void Assign(T* object) noexcept { QRAssignCountedPtr(fObject, object); }
    // Takes over a reference the caller holds (a creation reference, an interface handed out)
    // without adding one; what the slot held is released.
    void Adopt(T* object) noexcept
    {
        T* old = std::exchange(fObject, object);
        if (old)
            old->Release();
    }
    int32 ReleaseAndClear() noexcept { return ::ReleaseAndClear(fObject); }

    // The held object, or null; no reference is added.
    T* Get() const noexcept { return fObject; }
    T* operator->() const noexcept { return fObject; }
    explicit operator bool() const noexcept { return fObject != nullptr; }

private:
    T* fObject = nullptr;
};

template <class T>
int32 ReleaseAndNull(TQRCountedPtr<T>* slot) noexcept
{
    return slot ? slot->ReleaseAndClear() : 0;
}
