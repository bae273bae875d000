// The group box: a node that frames its children with an etched rectangle and writes a title
// into a gap in the frame's top edge, leaving room before the title for a check box when
// asked. It draws no background.
#pragma once

#include "GWNodePart.h"
#include "QRString.h"

constexpr const char* kGWBallonPartClassName = "TGWBallonPart";
constexpr TQRFourCC kGWTagBallonPart = 'Baln';

class TGWBallonPart : public TGWNodePart {
public:
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWBallonPart>& out);

    // Where the title starts, from the left edge, with and without room for a check box.
    static constexpr int32 kTitleOffset = 10;
    static constexpr int32 kCheckTitleOffset = 28;

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;
    // The node's after-read only for a stream that stored the part with its children.
    void AfterRead(TQRStream& stream) override;
    // Resized in place, the frame lines along the smaller rect's right and bottom edges are
    // redrawn beside what the edges swept.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;

    // Invalidates the part.
    void SetTitle(const TQRString& title);
    void SetCheckRoom(bool room) noexcept { fCheckRoom = room; }
    const TQRHeapString& GetTitle() const noexcept { return fTitle; }
    bool HasCheckRoom() const noexcept { return fCheckRoom; }
    bool HoldsChildren() const noexcept { return fHoldsChildren; }

    // The node's fields, then 'Chck', 'Titl' and 'IsNd' (always 1), always.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagBallonPart; }

private:
    TQRHeapString fTitle;
    bool fCheckRoom = false;
    bool fHoldsChildren = false;
};
