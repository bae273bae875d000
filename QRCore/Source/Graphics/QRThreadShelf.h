// A few freed objects of one kind that a thread keeps to hand out again, instead of a round
// through the allocator for each.
//
// The shelf's state is trivially destructible: objects freed after the thread's destructors
// have run (those of static storage at exit, other thread_local ones) still find it, closed,
// and are released at once. A separate object registered with the first one kept releases
// what is left when the thread ends.
#pragma once

#include "QRTypes.h"

template <class T, int32 N, void (*Release)(T*) noexcept>
class TQRThreadShelf {
public:
    // An object kept before, or null.
    static T* Take() noexcept
    {
        TState& state = tState;
        return state.count > 0 ? state.items[--state.count] : nullptr;
    }

    // False when the shelf is full or its thread is ending: the caller releases the object.
    static bool Keep(T* item) noexcept
    {
        TState& state = tState;
        if (state.count == N || state.phase == kClosed)
            return false;
        if (state.phase == kUnopened) {
            state.phase = kOpen;
            // Odr-using the closer registers its destructor for this thread.
            tCloser.Touch();
        }
        state.items[state.count++] = item;
        return true;
    }

private:
    enum : int32 { kUnopened, kOpen, kClosed };

    struct TState {
        T* items[N];
        int32 count;
        int32 phase;
    };

    struct TCloser {
        void Touch() noexcept {}
        ~TCloser()
        {
            TState& state = tState;
            state.phase = kClosed;
            while (state.count > 0)
                Release(state.items[--state.count]);
        }
    };

    static constinit inline thread_local TState tState = {};
    static inline thread_local TCloser tCloser;
};
