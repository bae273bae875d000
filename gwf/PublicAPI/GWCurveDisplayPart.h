// The curve editor's plot: a grid, the curve, its keys and the tangent handles of the selected
// key, on the unit square inset by a margin. Clicks drag, add, delete or toggle keys, as the
// dialog's tool chooser says; a drag is a tracker that moves a key or one of its handles.
#pragma once

#include "GWNodePart.h"
#include "GWTracker.h"
#include "QRCurve.h"

constexpr const char* kGWCurveDisplayPartClassName = "TGWCurveDisplayPart";

constexpr TQRInterfaceID kGWCurveDisplayInterfaceID = {
    0x03D3F6AF, 0x2F30, 0x44B2, {0xB9, 0xB8, 0x56, 0xBA, 0xF0, 0xF3, 0x4E, 0x09}};
constexpr TQRInterfaceID kGWCurveToolInterfaceID = {
    0x3DA372B9, 0x887D, 0x46EE, {0x92, 0x8E, 0xDF, 0xDA, 0xC9, 0xF3, 0xB5, 0x11}};

// What a click on the display does.
enum : int32 {
    kGWCurveToolMove = 1,
    kGWCurveToolAdd = 2,
    kGWCurveToolDelete = 3,
    kGWCurveToolToggle = 4,
};

// What a click hits: a key, or the end of its in- or out-tangent handle.
enum : int16 {
    kGWCurveHitKey = 0,
    kGWCurveHitInHandle = 1,
    kGWCurveHitOutHandle = 2,
};

constexpr int32 kGWCommandCurveTrack = 3010;

// The tool chooser of the curve dialog.
class IGWCurveTool {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    // One of the tools above.
    virtual int32 GetTool() = 0;

protected:
    ~IGWCurveTool() = default;
};

// Tangent lengths that reach horizontally about half-way to each neighbour; the previous key's
// out-tangent and the next key's in-tangent follow. A null key: 0x80010005.
void GWCurveAutoTangents(TQRCurvePoint* key, TQRCurvePoint* previous, TQRCurvePoint* next);

class TGWCurveDisplayPart : public TGWNodePart {
public:
    TGWCurveDisplayPart();
    ~TGWCurveDisplayPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWCurveDisplayPart>& out);
    static void Create(TQRCountedPtr<TGWCurveDisplayPart>& out) { New(out); }

    // The display itself for its interface id.
    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    const char* GetClassName() const override;

    // Nothing without a curve.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Hits a key or a handle of the selected key, then acts by the tool (move without one).
    // No curve: 0x80010005. Always 3.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The tool released and the curve forgotten.
    void Detach() override;

    // Not owned; the selected key is kept within the curve's keys.
    void SetCurve(TQRCurve* curve);
    TQRCurve* GetCurve() const noexcept { return fCurve; }
    void SetTool(IGWCurveTool* tool) { fTool = tool; }
    IGWCurveTool* GetTool() const noexcept { return fTool.Get(); }
    int32 GetSelectedKey() const noexcept { return fSelected; }

    // Size, plot size and handle scales from the part's size.
    void UpdateMetrics();
    int32 GetPlotWidth() const noexcept { return fPlotWidth; }
    int32 GetPlotHeight() const noexcept { return fPlotHeight; }
    float GetHandleScaleX() const noexcept { return fHandleScaleX; }
    float GetHandleScaleY() const noexcept { return fHandleScaleY; }
    float GetMinY() const noexcept { return fYMin; }
    float GetMaxY() const noexcept { return fYMax; }

    // Curve units to local pixels and back; the curve's y grows upward.
    int32 ToPixelX(float x) const noexcept;
    int32 ToPixelY(float y) const noexcept;
    float ToCurveX(int32 x) const noexcept;
    float ToCurveY(int32 y) const noexcept;
    // A point of the part's local coordinates measured from its top-left corner, as the
    // mappings take it.
    TQRPoint FromCorner(const TQRPoint& local);
    // Where the handle of the kind ends for the key, in curve units.
    TQRVec3 HandleEnd(const TQRCurvePoint& key, int16 kind) const noexcept;

    // Key edits; each throws 0x80010005 without a curve and tells the chain (message 5) when
    // it changed the curve. A key at x, made smooth and selected, unless x lies on a key or
    // outside the keys.
    void InsertKeyAt(float x);
    // Never the first or the last key; the key that takes the index gets its tangents again.
    void DeleteSelectedKey();
    void ToggleSelectedKey();

private:
    // The selected key within [0, count - 1].
    void ClampSelection() noexcept;
    // Whether handles are shown and hit for the key of the index.
    bool ShowsHandle(uint32 index, int16 kind) const noexcept;
    // The key hit at the point and what of it; false when nothing is hit.
    bool HitTestKeys(const TQRPoint& point, int32& key, int16& kind);
    // The key of the index and its neighbours, none at the ends.
    TQRCurvePoint* KeyAt(int32 index) const noexcept;
    void EditDone();

    void DrawGrid(TQRPort& port, const TQRPoint& origin);
    void DrawCurveLine(TQRPort& port, const TQRPoint& origin);
    void DrawKeys(TQRPort& port, const TQRPoint& origin);

    TQRCurve* fCurve = nullptr;
    int32 fWidth = 0;
    int32 fHeight = 0;
    float fXMin = 0;
    float fYMin = 0;
    float fXMax = 1;
    float fYMax = 1;
    int32 fLeftMargin = 20;
    int32 fTopMargin = 20;
    int32 fPlotWidth = 1;
    int32 fPlotHeight = 1;
    float fHandleScaleX = 0.1f;
    float fHandleScaleY = 0.1f;
    int32 fSelected = 0;
    TQRCountedPtr<IGWCurveTool> fTool;
};

// Drags a key (kind 0) or one of its tangent handles (1 in, 2 out) on a display; the curve
// follows at once and the display tells its chain at the release.
class TGWCurvePointTracker final : public TGWTracker {
public:
    // A part that is not a display: 0x80010005.
    TGWCurvePointTracker(const TQRPoint& point, TQRCurvePoint* previous, TQRCurvePoint* key, TQRCurvePoint* next,
                         int16 kind, TQRCurve* curve, TGWLeafPart* display);
    ~TGWCurvePointTracker() override;

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;
    // The display drawn again where the key moved.
    void DrawFeedback(int32 phase, const TQRPoint& anchor, const TQRPoint& previous, const TQRPoint& current,
                      bool changed, bool show) override;

private:
    void MoveKey(const TQRPoint& anchor, const TQRPoint& current);
    void TurnHandle(const TQRPoint& current);
    // The segments on both sides of the key flattened again.
    void RebuildSegments();

    TQRCountedPtr<TGWCurveDisplayPart> fDisplay;
    TQRCurve* fCurve;
    TQRCurvePoint* fKey;
    TQRCurvePoint* fPrevious;
    TQRCurvePoint* fNext;
    int16 fKind;
    TQRVec3 fStart;
};
