// A cursor device that records what the cursor functions ask of it, with a mouse position
// the test moves.
#pragma once

#include "QRCursorDevice.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Registers itself as the cursor device for as long as it lives. Two must not overlap, because the
// destructor clears the registration whichever device holds it.
class TQRRecordingCursorDevice : public TQRCursorDevice {
public:
    struct TMade {
        std::array<uint8, kQRCursorPlaneBytes> andPlane;
        std::array<uint8, kQRCursorPlaneBytes> xorPlane;
        TQRPoint hotSpot;
    };

    TQRRecordingCursorDevice() { QRSetCursorDevice(this); }
    ~TQRRecordingCursorDevice() override { QRSetCursorDevice(nullptr); }

    TQRCursorHandle CreateCursor(const uint8* andPlane, const uint8* xorPlane, TQRPoint hotSpot) override
    {
        // Held by pointer so that the handle, the address of the TMade, stays valid when the
        // vector grows.
        auto made = std::make_unique<TMade>();
        std::memcpy(made->andPlane.data(), andPlane, kQRCursorPlaneBytes);
        std::memcpy(made->xorPlane.data(), xorPlane, kQRCursorPlaneBytes);
        made->hotSpot = hotSpot;
        cursors.push_back(std::move(made));
        log.push_back("create");
        return cursors.back().get();
    }
    void DestroyCursor(TQRCursorHandle cursor) override
    {
        // The entry stays in cursors, so the planes of a destroyed cursor can still be read and
        // its handle is not given out again.
        destroyed.push_back(cursor);
        log.push_back("destroy");
    }
    void SetStandardCursor(TQRStandardCursor kind) override
    {
        // Indexed by the enum's value, so the names must stand in the enum's order.
        static const char* const kNames[] = {"arrow", "ibeam", "cross", "wait"};
        log.push_back(kNames[int32(kind)]);
        current = nullptr;
    }
    void SetCursor(TQRCursorHandle cursor) override
    {
        log.push_back("set");
        current = cursor;
    }
    void ShowCursor(bool visible) override { log.push_back(visible ? "show" : "hide"); }
    void SetCursorPosition(TQRPoint point) override
    {
        warps.push_back(point);
        position = point;
    }
    TQRPoint GetCursorPosition() override { return position; }

    std::vector<std::unique_ptr<TMade>> cursors;
    std::vector<TQRCursorHandle> destroyed;
    std::vector<std::string> log;
    std::vector<TQRPoint> warps;
    // Null until SetCursor is called, and again after a standard cursor is set.
    TQRCursorHandle current = nullptr;
    TQRPoint position = {0, 0};
};
