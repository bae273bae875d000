// The frame parts a windoid places around its content: title bar, side bar, frame, resizer
// and shadow. Each is a small node, a child of the windoid itself (not of its content), never
// written to the part stream, that places itself against the windoid's content rectangle
// whenever the windoid lays out its frame parts.
#pragma once

#include "GWNodePart.h"

class TGWWindoidPart;

constexpr const char* kGWTitleBarAdornmentClassName = "TGWTitleBarAdornment";
constexpr const char* kGWTitleBarIconAdornmentClassName = "TGWTitleBarIconAdornment";
constexpr const char* kGWSideBarAdornmentClassName = "TGWSideBarAdornment";
constexpr const char* kGWResizerAdornmentClassName = "TGWResizerAdornment";
constexpr const char* kGWFrameAdornmentClassName = "TGWFrameAdornment";
constexpr const char* kGWShadowAdornmentClassName = "TGWShadowAdornment";

// What every adornment shares: not persistent; the windoid it belongs to and that windoid's
// content rectangle in the windoid's coordinates.
class TGWWindoidAdornment : public TGWNodePart {
public:
    TGWWindoidAdornment();
    // The windoid whose child this is; none otherwise.
    TGWWindoidPart* GetWindoid() const noexcept;
    // False without a windoid.
    bool GetContentRect(TQRRect& out) const;
    // Takes the placement, then the node's own re-layout.
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;

protected:
    // The rectangle in the windoid's coordinates for the content rectangle; false: stay.
    virtual bool Place(const TQRRect& content, TQRRect& out) = 0;
    // Whether the new bounds lay out the children.
    virtual bool LaysOutChildren() const { return false; }
};

class TGWTitleBarAdornment : public TGWWindoidAdornment {
public:
    TGWTitleBarAdornment();
    const char* GetClassName() const override;

    bool ShowsTitle() const noexcept { return fShowTitle; }
    void SetShowsTitle(bool show) noexcept { fShowTitle = show; }
    bool HasCloseBox() const noexcept { return fHasCloseBox; }
    void SetHasCloseBox(bool has) noexcept { fHasCloseBox = has; }
    // The title changed: drawn again.
    void TitleChanged();
    // The bar's height for the windoid's layer.
    int32 HeightForLayer(int32 layer) const noexcept;

protected:
    // Above the content: as high as the layer asks, one pixel wider on each side; layers
    // without an image or dialog look also leave room for the grip at the left.
    bool Place(const TQRRect& content, TQRRect& out) override;
    bool LaysOutChildren() const override { return true; }

    int32 fDocumentHeight = 26;
    int32 fFloatingHeight = 23;

private:
    bool fShowTitle = true;
    bool fHasCloseBox = true;
};

// The title bar the windoid holds; it may show an icon at its left.
class TGWTitleBarIconAdornment final : public TGWTitleBarAdornment {
public:
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWTitleBarIconAdornment>& out);
    const char* GetClassName() const override;
};

// A 15-pixel strip along the content's left edge.
class TGWSideBarAdornment final : public TGWWindoidAdornment {
public:
    TGWSideBarAdornment();
    static void Create(TQRCountedPtr<TGWSideBarAdornment>& out);
    const char* GetClassName() const override;

protected:
    bool Place(const TQRRect& content, TQRRect& out) override;
};

// A 20 x 20 square over the content's bottom-right corner, 9 pixels out.
class TGWResizerAdornment final : public TGWWindoidAdornment {
public:
    TGWResizerAdornment();
    static void Create(TQRCountedPtr<TGWResizerAdornment>& out);
    const char* GetClassName() const override;

protected:
    bool Place(const TQRRect& content, TQRRect& out) override;
};

// Exactly the content rectangle.
class TGWFrameAdornment final : public TGWWindoidAdornment {
public:
    static void Create(TQRCountedPtr<TGWFrameAdornment>& out);
    const char* GetClassName() const override;

protected:
    bool Place(const TQRRect& content, TQRRect& out) override;
};

// Around the windoid's other children, moved by the offset and grown by twice the blur.
class TGWShadowAdornment final : public TGWWindoidAdornment {
public:
    static void Create(TQRCountedPtr<TGWShadowAdornment>& out);
    const char* GetClassName() const override;

    const TQRPoint& GetOffset() const noexcept { return fOffset; }
    int32 GetBlurRadius() const noexcept { return fBlurRadius; }
    bool IsBuilt() const noexcept { return fBuilt; }
    // The next drawing makes the picture again.
    void DropPicture() noexcept { fBuilt = false; }

protected:
    bool Place(const TQRRect& content, TQRRect& out) override;

private:
    TQRPoint fOffset = {7, 7};
    int32 fBlurRadius = 8;
    bool fBuilt = false;
};
