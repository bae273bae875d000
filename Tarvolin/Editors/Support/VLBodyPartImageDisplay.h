// The body-part image display: one image of a skin, scaled by a zoom factor, with the numbered
// rectangles of the skin's slices over it. A click selects a rectangle, a drag moves it or one
// of its corners; each drag is one undoable step in the display's own history. The window hears
// of selection changes (20010) and rectangle changes (20011).
#pragma once

#include "GWImagePart.h"
#include "GWTracker.h"
#include "QRArray.h"
#include "QRRect.h"
#include "QRTypes.h"

constexpr const char* kVLBodyPartImageDisplayClassName = "TVLBodyPartImageDisplay";

constexpr int32 kVLCmdBodyRectDrag = 23200;
// Sent to the next handler with the display as sender and a TVLBodyRectNotice.
constexpr int32 kVLMsgBodyRectSelected = 20010;
constexpr int32 kVLMsgBodyRectChanged = 20011;

// The zoom stays within these, and the scaled image within kVLBodyMaxScaledSide on each side,
// so that the part's bounds always fit their integers.
constexpr float kVLBodyMinZoom = 1.0f / 16;
constexpr float kVLBodyMaxZoom = 32;
constexpr int64 kVLBodyMaxScaledSide = int64(1) << 24;

// The side of the corner squares, in view pixels at every zoom.
constexpr int32 kVLBodyHandleSize = 5;

// Drag handles.
constexpr int32 kVLBodyHandleMove = 0;
constexpr int32 kVLBodyHandleTopLeft = 1;
constexpr int32 kVLBodyHandleTopRight = 2;
constexpr int32 kVLBodyHandleBottomLeft = 3;
constexpr int32 kVLBodyHandleBottomRight = 4;

struct TVLBodyRectNotice {
    int32 index = 0;
    // 20011 only.
    TQRRect rect = {0, 0, 0, 0};
};

class TVLBodyPartImageDisplay : public TGWImagePart {
public:
    TVLBodyPartImageDisplay();
    ~TVLBodyPartImageDisplay() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TVLBodyPartImageDisplay>& out);
    // The registry's maker.
    static void Create(TQRCountedPtr<TVLBodyPartImageDisplay>& out) { New(out); }

    const char* GetClassName() const override;
    // The image as an image part draws it, then every rectangle that meets the area: framed,
    // its corner squares painted and its number centred, the selected one red.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Selects the rectangle under the point (the selected one first, else the last that holds
    // it) and posts its drag; kGWClickTaken when a drag was posted.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The bounds follow the new image at the current zoom.
    void SetImageRef(const TQRImageRef& image) override;
    // Empties the history, whose steps hold the display.
    void Detach() override;

    // ---- The rectangles, in image coordinates ----------------------------------------------
    // Past the end: the array grows to index + 1 with empty rectangles between.
    void InsertRect(const TQRRect& rect, int32 index);
    // The selection stays on the same rectangle, and on the last one when it was removed.
    void RemoveRect(int32 index);
    // Nothing out of range or unchanged; with notify 20011.
    void ReplaceRect(int32 index, const TQRRect& rect, bool notify);
    // False out of range, out untouched.
    bool RectAt(int32 index, TQRRect& out) const;
    // Nothing when already selected; with notify 20010.
    void SelectRect(int32 index, bool notify);
    int32 GetRectCount() const noexcept { return int32(fRects.GetCount()); }
    int32 GetSelected() const noexcept { return fSelected; }
    void RemoveAllRects();

    // ---- Zoom ------------------------------------------------------------------------------------
    // Twice and half the zoom, within the limits.
    void ZoomIn();
    void ZoomOut();
    float GetZoom() const noexcept { return fZoom; }

    // ---- Geometry shared with the drag --------------------------------------------------------------
    // The rectangle in the part's coordinates, each side scaled and rounded half up.
    TQRRect ScaledRect(const TQRRect& rect) const;
    // A view point in image coordinates: divided by the zoom, rounded half up, within the image
    // bounds widened by one pixel at the right and bottom.
    TQRPoint ToImage(const TQRPoint& point) const;
    // Where a view point lies in a scaled rectangle: one of the handles.
    static int32 HandleAt(const TQRRect& scaled, const TQRPoint& point);
    // The rectangle the handle's drag gives from the one before it, in image coordinates.
    static TQRRect DraggedRect(const TQRRect& before, int32 handle, const TQRPoint& anchor, const TQRPoint& current);

private:
    void SetZoom(float zoom);
    void FitBounds();
    void Notify(int32 message, int32 index);

    TQRArray<TQRRect> fRects;
    int32 fSelected = 0;
    float fZoom = 1;
};

// One drag of a rectangle, and its undoable step: while the mouse moves the rectangle follows
// without telling the window; the step then sets the dragged rectangle, and undo the one
// before it, each telling the window (20011).
class TVLRectDragTracker final : public TGWTracker {
public:
    TVLRectDragTracker(TVLBodyPartImageDisplay* display, TGWLeafPart* scrollPart, const TQRPoint& point, int32 index,
                       int32 handle);

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;
    void Do() override;
    void Undo() override;
    void Redo() override;

    int32 GetHandle() const noexcept { return fHandle; }

private:
    TQRCountedPtr<TVLBodyPartImageDisplay> fDisplay;
    int32 fIndex;
    int32 fHandle;
    TQRRect fBefore = {0, 0, 0, 0};
    TQRRect fDragged = {0, 0, 0, 0};
};
