// A node that frames its bounds with lines of a width and colour, on the edges it is told:
// 1 left, 2 bottom, 4 right, 8 top. Transparent for the window's regions and never erased,
// it lets its parent show through, and a bounds change invalidates its whole old and new
// areas, since its lines move with every edge.
#pragma once

#include "GWNodePart.h"
#include "QRRGB48.h"

constexpr const char* kGWFramePartClassName = "TGWFramePart";

constexpr int16 kGWFrameLeft = 1;
constexpr int16 kGWFrameBottom = 2;
constexpr int16 kGWFrameRight = 4;
constexpr int16 kGWFrameTop = 8;
constexpr int16 kGWFrameAll = 15;

class TGWFramePart : public TGWNodePart {
public:
    TGWFramePart();

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWFramePart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;

    // Each setter invalidates the part.
    void SetColor(const TQRRGB48& color);
    void SetWidth(int16 width);
    void SetEdges(int16 edges);
    const TQRRGB48& GetColor() const noexcept { return fColor; }
    int16 GetWidth() const noexcept { return fWidth; }
    int16 GetEdges() const noexcept { return fEdges; }

    // 'fWid' and 'fKin' as shorts; they are written after the node's fields only when they
    // differ from 1 and 15, so that a frame saved by the part editor keeps them.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

private:
    TQRRGB48 fColor = {0, 0, 0};
    int16 fWidth = 1;
    int16 fEdges = kGWFrameAll;
};
