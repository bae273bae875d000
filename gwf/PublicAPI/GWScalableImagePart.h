// Skinned nodes. A scalable image shows a 'Body' skin stretched over its bounds. A window
// controller is the skin frame of a windoid: it draws the skin and the window's title, turns
// clicks on the skin into the windoid's adornment requests (message 10) and, on a skin
// change (message 46), resizes itself around the content.
#pragma once

#include "GWBody.h"
#include "GWNodePart.h"

constexpr const char* kGWScalableImagePartClassName = "TGWScalableImagePart";
constexpr const char* kGWWindowControllerPartClassName = "TGWWindowControllerPart";
constexpr TQRFourCC kGWTagScalableImagePart = 'SIPt';

// Slice functions of a windoid's skin.
constexpr uint16 kGWSkinMove = 0x01;
constexpr uint16 kGWSkinLeft = 0x02;
constexpr uint16 kGWSkinTop = 0x04;
constexpr uint16 kGWSkinRight = 0x08;
constexpr uint16 kGWSkinBottom = 0x10;
constexpr uint16 kGWSkinTitle = 0x20;
constexpr uint16 kGWSkinZoom2 = 0x40;
constexpr uint16 kGWSkinZoom1 = 0x80;
constexpr uint16 kGWSkinZoom0 = 0x100;
constexpr uint16 kGWSkinClose = 0x200;

// Message 10's data: what an adornment asks of its windoid.
struct TGWAdornmentRequest {
    // 0 resize, 1 to 3 zoom states 2, 1 and 0, 4 close, 5 move.
    int32 kind;
    // Of a resize: 1 top, 2 bottom, 4 left, 8 right.
    int32 edges;
    // In screen coordinates for a resize or a move.
    int32 x;
    int32 y;
    int32 clickArgument;
};

// Message 46's data, to a window controller.
struct TGWSkinChange {
    // The new skin, or none.
    TQRCountedPtr<TGWBody> body;
    // Filled: the bounds before, after, and after less the new skin's frame; all in the
    // parent's coordinates.
    TQRRect oldBounds;
    TQRRect newBounds;
    TQRRect content;
};

class TGWScalableImagePart : public TGWNodePart {
public:
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWScalableImagePart>& out);

    const char* GetClassName() const override;
    // The skin over the area; nothing without one.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // The node's after-read, then the skin of the id.
    void AfterRead(TQRStream& stream) override;
    // The node's bounds and layout; a resized skin follows.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;

    // Nothing for the id in use; otherwise the skin of the id replaces the one shown.
    void SetImageID(int16 id);
    int16 GetImageID() const noexcept { return fImageID; }
    TGWBody* GetBody() const noexcept { return fBody.Get(); }

    // The node's fields, then 'Imag', always.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagScalableImagePart; }

protected:
    // Makes and lays out the skin of the id, unless there is one or the id is 0. A body that
    // cannot be made: 0x80010005.
    void LoadBody();
    void SetBody(TGWBody* body) noexcept { fBody = body; }

private:
    int16 fImageID = 0;
    TQRCountedPtr<TGWBody> fBody;
};

class TGWWindowControllerPart : public TGWScalableImagePart {
public:
    // Transparent for the window's regions.
    TGWWindowControllerPart();

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWWindowControllerPart>& out);

    const char* GetClassName() const override;
    // The skin, then the window's title in each title slice.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // A click on the skin becomes message 10 to the next handler: kGWClickTaken; a click on
    // no slice of a function, or without a skin: kGWClickNotTaken.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // 46 (TGWSkinChange): the new skin and the bounds around the content. Others go on.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    // The next skin change keeps the outer size when there is no skin yet.
    void SetKeepOuterSize(bool keep) noexcept { fKeepOuterSize = keep; }
    bool KeepsOuterSize() const noexcept { return fKeepOuterSize; }

    // The scalable image's fields, then 'SScl' when set.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;

    // Message 10 for the skin's functions at a point: false for none.
    static bool RequestFor(uint16 functions, TGWAdornmentRequest& out);

private:
    void ChangeSkin(TGWSkinChange& change);

    bool fKeepOuterSize = false;
};
