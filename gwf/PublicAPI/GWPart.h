// The part interface: how windows, other parts and the program reach any part. Every part
// passes other parts as IGWPart pointers; GetLeafPart turns one back into its object.
#pragma once

#include "QRArray.h"
#include "QRCountedPtr.h"
#include "QRPort.h"
#include "QRRect.h"
#include "QRShimTypes.h"
#include "QRString.h"

#include <memory>

class IGWHandler;
class TGWLeafPart;

// One property of a part for the property panels: the tag names it; to set, value points to
// the new value; to read, out is filled.
struct TGWPropertyRecord {
    TQRFourCC tag = 0;
    const void* value = nullptr;
    void* out = nullptr;
};

// Results of a click offered to a part (TakeClick, HitTest): bit 0 set means taken.
constexpr int32 kGWClickNotTaken = 0;
constexpr int32 kGWClickTaken = 3;

// The modifier word that clicks and cursor moves carry: bit i stands for modifier byte i of the
// event (QRPlatformEvent.h), and a click's click count stands from bit 16 up.
constexpr uint32 kGWClickCountShift = 16;

inline uint32 GWPackModifiers(const uint8 (&bytes)[8], int16 clickCount = 0) noexcept
{
    uint32 bits = 0;
    for (int32 i = 0; i < 8; ++i)
        if (bytes[i])
            bits |= 1u << i;
    return bits | uint32(uint16(clickCount)) << kGWClickCountShift;
}

inline int32 GWClickCount(uint32 modifiers) noexcept
{
    return int32(modifiers >> kGWClickCountShift);
}

class IGWPart {
public:
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;

    virtual TGWLeafPart* GetLeafPart() = 0;

    virtual void Draw(TQRPort& port, const TQRRect& area) = 0;
    virtual int32 TakeClick(const TQRPoint& point, uint32 modifiers) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Local coordinates unless said otherwise.
    virtual void InvalidateRect(const TQRRect& rect) = 0;
    virtual void Invalidate() = 0;
    // An inverted rect (right < left or bottom < top) reaches the window unchanged: it makes the
    // window draw what is pending at once.
    virtual void InvalidateRectUpward(const TQRRect& rect) = 0;
    virtual void InvalidateBoundsUpward() = 0;
    // Not counted.
    virtual IGWPart* FindPartByID(TQRFourCC id) = 0;
    virtual void CopyPartByID(TQRFourCC id, TQRCountedPtr<IGWPart>& out) = 0;
    // The window holding the part became active or inactive.
    virtual void ActivationChanged(bool active) = 0;
    virtual void RemoveFromParent() = 0;
    virtual QRShim::HWND GetNativeWindowHandle() = 0;
    virtual void CopyPlatformPort(TQRPortPtr& out) = 0;
    virtual void CopyParent(TQRCountedPtr<IGWPart>& out) = 0;
    virtual void CopyWindow(TQRCountedPtr<IGWPart>& out) = 0;
    virtual void CopyBaseWindowIface(TQRCountedPtr<IGWPart>& out) = 0;

    virtual void GetSize(TQRPoint& out) = 0;
    virtual TQRFourCC GetID() = 0;
    virtual bool IsActive() = 0;
    virtual void GetRootOrigin(TQRPoint& out) = 0;
    virtual void GetPosition(TQRPoint& out) = 0;
    virtual void GetLocalOrigin(TQRPoint& out) = 0;
    virtual void GetBoundsToParent(TQRRect& out) = 0;
    virtual void GetBoundsInRoot(TQRRect& out) = 0;
    // {local origin, size}; a scroll part adds its scroll position.
    virtual void GetBounds(TQRRect& out) = 0;
    virtual void GetLocalVisibleRect(TQRRect& out) = 0;
    virtual void GetVisibleRectInParent(TQRRect& out) = 0;
    // Root coordinates.
    virtual void GetVisibleRect(TQRRect& out) = 0;
    virtual void GetChildrenBounds(TQRRect& out) = 0;

    virtual void SetSize(const TQRPoint& size, bool invalidate, bool notify) = 0;
    virtual void SetPosition(const TQRPoint& position, bool invalidate, bool notify) = 0;
    // In the parent's coordinates.
    virtual void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) = 0;
    // Typed values (GWTypedValue.h): each control answers the types it knows.
    virtual void GetValue(void* out, TQRFourCC type) = 0;
    virtual void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) = 0;
    virtual void SetShown(bool shown, bool withChildren) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetID(TQRFourCC id) = 0;
    virtual void SetCursorID(int32 id) = 0;
    virtual void SetCursorNow(int32 id) = 0;
    virtual void SetPErB(bool erases) = 0;
    virtual void SetMInv(bool whole) = 0;
    virtual void SetSubWindow(bool subWindow) = 0;
    virtual void SetKeepsRegions(bool keeps) = 0;

    // The pointer came onto the part, moved over it, left it.
    virtual void AdjustCursor(const TQRPoint& point, uint32 modifiers) = 0;
    virtual void CursorEnter(const TQRPoint& point, uint32 modifiers) = 0;
    virtual void CursorWithin(const TQRPoint& point, uint32 modifiers) = 0;
    virtual void CursorLeave(uint32 modifiers) = 0;

    // Without a port, the part's drawing port.
    virtual void FocusPort(TQRPort* port) = 0;
    virtual void ClipPortToVisible(TQRPort* port) = 0;
    // The exposed (flag set) or drawing region's rects in root coordinates, or none.
    virtual std::unique_ptr<TQRArray<TQRRect>> GetRegionRects(bool exposed) = 0;
    virtual void DrawNow(bool backBuffer, const TQRRect* area) = 0;
    virtual void DetachThunk() = 0;

    // In place; a part without a parent converts nothing.
    virtual void LocalToParentRect(TQRRect& rect) = 0;
    virtual void LocalToParentPoint(TQRPoint& point) = 0;
    virtual void LocalToRootRect(TQRRect& rect) = 0;
    virtual void LocalToRootPoint(TQRPoint& point) = 0;
    virtual void LocalToWindowRect(TQRRect& rect) = 0;
    virtual void LocalToWindowPoint(TQRPoint& point) = 0;
    virtual void LocalToScreenRect(TQRRect& rect) = 0;
    virtual void LocalToScreenPoint(TQRPoint& point) = 0;
    virtual void ParentToLocalRect(TQRRect& rect) = 0;
    virtual void ParentToLocalPoint(TQRPoint& point) = 0;
    virtual void RootToLocalRect(TQRRect& rect) = 0;
    virtual void RootToLocalPoint(TQRPoint& point) = 0;
    virtual void WindowToLocalRect(TQRRect& rect) = 0;
    virtual void WindowToLocalPoint(TQRPoint& point) = 0;
    virtual void ScreenToLocalRect(TQRRect& rect) = 0;
    virtual void ScreenToLocalPoint(TQRPoint& point) = 0;

    virtual void SetOpaque(bool opaque) = 0;
    // A standard font index, or with -1 the family name, size and style.
    virtual void SetTextStyleByParts(int32 standardIndex, const TQRString& name, int16 size, int16 style) = 0;
    virtual void GetTextStyleParts(TQRString& name, int16& size, int16& style) = 0;
    virtual void SetIDAlias(TQRFourCC id) = 0;
    // The property panels' access; false for a property the part does not have.
    virtual bool SetProperty(const TGWPropertyRecord& record) = 0;
    virtual bool GetProperty(TGWPropertyRecord& record) = 0;
    virtual void ResignFocus() = 0;
    // The platform window's answer; 0 for every platform window, and without one.
    virtual int32 QueryPlatform() = 0;
    virtual IGWPart* FindAncestorByID(TQRFourCC id) = 0;
    virtual int32 GetCursorID() = 0;
    virtual IGWHandler* GetHandlerInterface() = 0;
    // 0 claims nothing, 1 the exposed regions of parts below, 2 both regions (opaque).
    virtual void SetRegionMode(int32 mode) = 0;
    // Among this part's ancestors, not itself.
    virtual bool IsDescendantOf(IGWPart* part) = 0;

protected:
    IGWPart() = default;
    ~IGWPart() = default;
};
