// The group port: several sub-ports placed at rects of one common space, drawn into and read
// from as one larger device. Its own device coordinates start at the top-left of the union
// of the rects. Drawing goes to every sub-port, or only to the one whose area contains the
// current clip rect; queries are answered by the first sub-port.
#pragma once

#include "QRArray.h"
#include "QRPort.h"

// A sub-port and its rect in the common space.
struct TQRGroupPortEntry {
    TQRPortPtr port;
    TQRRect rect = kQRZeroRect;
};

// A sub-port's device context and its entry's rect.
struct TQRGroupDeviceContext {
    QRShim::HDC dc = nullptr;
    TQRRect rect = kQRZeroRect;
};

class TQRGroupPort : public TQRPort {
public:
    TQRGroupPort();
    // Releases every sub-port.
    ~TQRGroupPort() override;

    // Holds a reference to the port. When the list cannot grow the port is left out, but the
    // bounds still include the rect.
    void AddPort(TQRPort& port, const TQRRect& rect);
    // Every sub-port's device context with its entry's rect.
    void CollectDeviceContexts(TQRArray<TQRGroupDeviceContext>& out);
    // The current entry's port, else every port.
    void CollectPorts(TQRArray<TQRPort*>& out);
    int32 CountPorts() const { return int32(fEntries.GetCount()); }
    void GetGroupBounds(TQRRect& bounds) const { bounds = fBounds; }

    void SetOrigin(const TQRPoint& origin) override;
    void ResetClip() override;
    // Each sub-port gets the rect in its own coordinates; an entry whose area contains the
    // rect becomes the current entry (the last such one).
    void ClipRect(const TQRRect& rect) override;
    void ExcludeRect(const TQRRect& rect) override;
    void GetClipBounds(TQRRect& bounds) override;
    void ScrollRect(const TQRRect& rect, int32 dx, int32 dy, TQRRect& strip1, TQRRect& strip2) override;
    // Only with the group's origin at (0, 0): the point is then a device coordinate.
    bool GetPixel(TQRRGB48& color, int32 x, int32 y) override;
    void SetPixel(int32 x, int32 y, const TQRRGB48& color) override;
    void SetPen(int32 mode, int32 kind, int32 width, const TQRRGB48& color) override;
    void PenNormal() override;
    void SetFillColor(const TQRRGB48& color) override;
    void SetBackColor(const TQRRGB48& color) override;
    void SetPenColor(const TQRRGB48& color) override;
    void DrawLine(int32 x1, int32 y1, int32 x2, int32 y2) override;
    void Move(int32 dx, int32 dy) override;
    void MoveTo(int32 x, int32 y) override;
    void Line(int32 dx, int32 dy) override;
    void LineTo(int32 x, int32 y) override;
    void EraseRect(const TQRRect& rect) override;
    void InvertRect(const TQRRect& rect) override;
    void HiliteRect(const TQRRect& rect) override;
    void FrameRect(const TQRRect& rect) override;
    void FillRect(const TQRRect& rect, const TQRRGB48& color) override;
    void PaintRect(const TQRRect& rect) override;
    void GrayRect(const TQRRect& rect) override;
    void FrameRoundRect(const TQRRect& rect, int16 radius) override;
    void FillRoundRect(const TQRRect& rect, const TQRRGB48& color, int16 radius) override;
    void PaintRoundRect(const TQRRect& rect, int16 radius) override;
    void FrameOval(const TQRRect& rect) override;
    void FillOval(const TQRRect& rect, const TQRRGB48& color) override;
    void PaintOval(const TQRRect& rect) override;
    void FrameArc(const TQRRect& rect, float start, float extent) override;
    void PaintArc(const TQRRect& rect, float start, float extent) override;
    void FillArc(const TQRRect& rect, const TQRRGB48& color, float start, float extent) override;
    void FramePoly(const TQRPolygon& polygon) override;
    void FillPoly(const TQRPolygon& polygon, const TQRRGB48& color) override;
    void PaintPoly(const TQRPolygon& polygon) override;
    void DrawText(const TQRRect& rect, const TQRString& text, int32 align, int32 flags) override;
    void TruncateTextWithFont(TQRString& text, int16 width, int32 flags, const TQRFontSpec& font) override;
    void TruncateText(TQRString& text, int16 width, int32 flags) override;
    int32 TextWidthWithFont(const TQRString& text, const TQRFontSpec& font) override;
    int32 TextWidth(const TQRString& text) override;
    float TextWidthFloatWithFont(const TQRString& text, const TQRFontSpec& font) override;
    float TextWidthFloat(const TQRString& text) override;
    int32 CharIndexAt(int32 x, const TQRString& text) override;
    int32 CharIndexAtWithFont(int32 x, const TQRString& text, const TQRFontSpec& font) override;
    void SetFont(const TQRFontSpec& font) override;
    void SetTextColor(const TQRRGB48& color) override;
    void GetFontInfoWithFont(const TQRFontSpec& font, TQRFontInfo& info) override;
    void GetFontInfo(TQRFontInfo& info) override;
    int32 CopyBits(TQRPort& destination, const TQRRect& sourceRect, const TQRRect& destinationRect,
                   TQRBlitter* blitter, bool smooth, bool hasAlpha) override;
    void DrawPixelMap(const TQRPixelMap& map, const TQRRect& sourceRect, const TQRRect& destinationRect,
                      const TQRRect& clip, TQRBlitter* blitter, bool smooth, bool hasAlpha) override;
    void ApplyBlitter(TQRBlitter& blitter, const TQRRect& area, const TQRRect& destinationRect,
                      TQRBlitterOperation operation, TQRBlitterRecord& record) override;
    void SetTransparency(float transparency) override;
    float GetTransparency() override;
    void FillRectTransparent(const TQRRect& rect, const TQRRGB48& color, float transparency) override;
    QRShim::HDC GetDeviceContext() override;
    void GetPixelMap(TQRPixelMap*& map) override;
    // Kept here and given to every sub-port in its own coordinates.
    void SetClipRegion(const TQRRegion* region) override;
    void DrawString(float x, float y, const TQRString& text, int32 flags) override;
    void CopyToOffscreen(TQROffscreenBase& target, const TQRRect& sourceRect, const TQRRect& destinationRect) override;
    void DrawOffscreen(TQROffscreenBase& source, const TQRRect& sourceRect, const TQRRect& destinationRect,
                       const TQRRect& clip, TQRBlitter* blitter, bool smooth, bool hasAlpha) override;
    void DrawPackedMask(const TQRPackedMask& mask, const TQRRect& sourceRect, const TQRRect& destinationRect,
                        const TQRRGB48& color, TQRBlitter& blitter, const TQRRect& clip) override;
    void Reserved3() override;
    TQROffscreenBase* GetOffscreen() override;
    // Every sub-port's clip and the current entry.
    void SaveClip(TQRSavedClip& saved) override;
    void RestoreClip(const TQRSavedClip& saved) override;

private:
    using TEntry = TQRGroupPortEntry;

    // The entry's place among the group's device coordinates.
    TQRRect LocalRect(const TEntry& entry) const;
    TQRPoint LocalTopLeft(const TEntry& entry) const;
    TQRPort* First() const;
    template <class F>
    void ForAll(F f);
    template <class F>
    void ForCurrentOrAll(F f);
    // The first entry whose area contains the point, or -1.
    int32 EntryAt(int32 x, int32 y) const;

    TQRArray<TEntry> fEntries;
    TQRRect fBounds = kQRZeroRect;
    bool fHasBounds = false;
    int32 fCurrent = -1;
};

// Releases what the pointer held and stores an empty group; 0x80010002 when memory runs out.
void QRNewGroupPort(TQRPortPtr& out);
