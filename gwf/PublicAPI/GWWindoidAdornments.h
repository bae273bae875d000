// The frame parts a windoid places around its content: title bar, side bar, frame, resizer,
// shadow, mini drawer handle and button bar. Each is a small node, a child of the windoid
// itself (not of its content), never written to the part stream, that places itself against
// the windoid's content rectangle whenever the windoid lays out its frame parts, draws itself
// and turns clicks into message 10 requests to the windoid (resize, close, move).
#pragma once

#include "GWNodePart.h"
#include "GWScalableImagePart.h"
#include "GWTracker.h"
#include "QRImageRef.h"

#include <memory>
#include <vector>

class TGWWindoidPart;
class TGWTextButtonPart;
class TQROffscreen;
class TQROffscreenBase;
class TQRUIImage;

constexpr const char* kGWTitleBarAdornmentClassName = "TGWTitleBarAdornment";
constexpr const char* kGWTitleBarIconAdornmentClassName = "TGWTitleBarIconAdornment";
constexpr const char* kGWSideBarAdornmentClassName = "TGWSideBarAdornment";
constexpr const char* kGWResizerAdornmentClassName = "TGWResizerAdornment";
constexpr const char* kGWFrameAdornmentClassName = "TGWFrameAdornment";
constexpr const char* kGWShadowAdornmentClassName = "TGWShadowAdornment";
constexpr const char* kGWMiniDrawerAdornmentClassName = "TGWMiniDrawerAdornment";
constexpr const char* kGWButtonBarAdornmentClassName = "TGWButtonBarAdornment";

// Resources the adornments use.
constexpr int16 kGWCloseBoxImage = 10100;
constexpr int16 kGWCloseBoxPressedImage = 10101;
constexpr int16 kGWClassicTitleBody = 10024;
constexpr int16 kGWButtonBarBody = 10600;
constexpr int16 kGWDrawerHandleAcrossImage = 11016;  // left and right sides
constexpr int16 kGWDrawerHandleAlongImage = 11018;   // top and bottom sides

// The close box's tracker command.
constexpr int32 kGWCloseBoxTrackerCommand = 3201;

// The part-stream tags of the shadow and the mini drawer.
constexpr TQRFourCC kGWTagShadowCutOut = 'OptB';
constexpr TQRFourCC kGWTagShadowBlur = 'BluR';
constexpr TQRFourCC kGWTagDrawerSide = 'Side';
constexpr TQRFourCC kGWTagDrawerOffset = 'DOff';
constexpr TQRFourCC kGWTagDrawerWidth = 'DWid';
constexpr TQRFourCC kGWTagDrawerDepth = 'DDep';
constexpr TQRFourCC kGWTagDrawerFromEnd = 'SEnd';

// Sides of the mini drawer.
enum : int32 {
    kGWSideTop = 1,
    kGWSideLeft = 2,
    kGWSideBottom = 3,
    kGWSideRight = 4,
};

// The application's windoid-shadow preference; on without an application.
bool GWWindoidShadowsEnabled();
// The windoid whose child the part is, and that windoid's content rectangle in its own
// coordinates; false (out untouched) without a windoid.
TGWWindoidPart* GWAdornmentWindoid(const TGWLeafPart& part) noexcept;
bool GWAdornmentContentRect(const TGWLeafPart& part, TQRRect& out);
// Message 10 from the part to the windoid: the local point goes in screen coordinates.
void GWSendAdornmentRequest(TGWLeafPart& part, int32 kind, int32 edges, const TQRPoint& localPoint,
                            uint32 modifiers);

// What every adornment shares: not persistent; placed against the content rectangle.
class TGWWindoidAdornment : public TGWNodePart {
public:
    TGWWindoidAdornment();
    // The windoid whose child this is; none otherwise.
    TGWWindoidPart* GetWindoid() const noexcept;
    // False without a windoid.
    bool GetContentRect(TQRRect& out) const;
    // Takes the placement, then the node's own re-layout.
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;
    // What the part draws, in bytes appended to out, so that a picture of it need not be
    // rendered to be compared: two parts of one class whose descriptions are equal draw equal
    // pixels. False (out in any state) when it cannot tell; a subclass that draws otherwise
    // than its base answers false or tells its own.
    virtual bool DescribeDrawing(std::vector<uint8>& out);

protected:
    // The rectangle in the windoid's coordinates for the content rectangle; false: stay.
    virtual bool Place(const TQRRect& content, TQRRect& out) = 0;
    // Whether the new bounds lay out the children.
    virtual bool LaysOutChildren() const { return false; }
};

// ---- Title bar -------------------------------------------------------------------------------

// The three looks, chosen by the windoid's layer.
enum class TGWTitleLook { image, dialog, classic };
TGWTitleLook GWTitleLookForLayer(int32 layer) noexcept;

class TGWTitleBarAdornment : public TGWWindoidAdornment {
public:
    // 0x80010002 when an image reference cannot be made.
    TGWTitleBarAdornment();
    ~TGWTitleBarAdornment() override;
    static void Create(TQRCountedPtr<TGWTitleBarAdornment>& out);
    const char* GetClassName() const override;

    // Lays out the look, then draws it.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // The image look only: size, close box and its image, the shown title, font and states.
    bool DescribeDrawing(std::vector<uint8>& out) override;
    // The image look adds only its text and close rectangles; the others their bounds.
    void AddToRegions(TQRRegion& opaque, TQRRegion& exposure) override;
    // On the close rectangle or the text rectangle.
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    // The close box posts its tracker; the drag area asks the windoid to move (kind 5).
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // The hover flags follow the point; each change redraws that rectangle. The arrow.
    void CursorEnter(const TQRPoint& point, uint32 modifiers) override;
    void CursorWithin(const TQRPoint& point, uint32 modifiers) override;
    void CursorLeave(uint32 modifiers) override;

    // The close and text rectangles of the image look for the bar's bounds.
    virtual void LayoutImageLook();
    // The layout of the windoid's look for the bar's bounds.
    void Layout();
    TGWTitleLook GetLook() const noexcept;

    bool ShowsTitle() const noexcept { return fShowTitle; }
    void SetShowsTitle(bool show) noexcept { fShowTitle = show; }
    bool HasCloseBox() const noexcept { return fHasCloseBox; }
    void SetHasCloseBox(bool has) noexcept { fHasCloseBox = has; }
    // The title changed: drawn again.
    void TitleChanged();
    // The bar's height for the windoid's layer.
    int32 HeightForLayer(int32 layer) const noexcept;
    int32 GetDocumentHeight() const noexcept { return fDocumentHeight; }
    int32 GetFloatingHeight() const noexcept { return fFloatingHeight; }

    // Stores the state and invalidates the close rectangle; redraw now draws the bar at once.
    void SetClosePressed(bool pressed, bool redrawNow);
    bool IsClosePressed() const noexcept { return fClosePressed != 0; }
    bool IsMouseOverClose() const noexcept { return fOverClose; }
    bool IsMouseOverTitle() const noexcept { return fOverTitle; }

    // Local rectangles of the last layout.
    const TQRRect& GetCloseRect() const noexcept { return fCloseRect; }
    const TQRRect& GetTextRect() const noexcept { return fTextRect; }
    const TQRRect& GetShapeRect() const noexcept { return fShapeRect; }
    const TQRRect& GetGripRect() const noexcept { return fGripRect; }
    // From the close box's right edge to 10 pixels right of the title, from 10 above it.
    void GetDragArea(TQRRect& out) const noexcept;
    // The title as the last layout fitted it.
    const TQRHeapString& GetShownTitle() const noexcept { return fShownTitle; }
    TGWBody* GetSkin() const noexcept { return fSkin.Get(); }

protected:
    // Above the content: as high as the layer asks, one pixel wider on each side; the classic
    // look also leaves room for the grip at the left while the title shows.
    bool Place(const TQRRect& content, TQRRect& out) override;
    bool LaysOutChildren() const override { return true; }
    // How far right the image look starts: an icon's width.
    virtual int32 ImageLookInset() const noexcept { return 0; }
    // Sets the heights an icon asks for.
    void SetHeights(int32 documentHeight, int32 floatingHeight) noexcept
    {
        fDocumentHeight = documentHeight;
        fFloatingHeight = floatingHeight;
    }

private:
    void LayoutBoxLook(TGWTitleLook look);
    void DrawImageLook(TQRPort& port, const TQRRect& area);
    void DrawDialogLook(TQRPort& port, const TQRRect& area);
    void DrawClassicLook(TQRPort& port, const TQRRect& area);
    void DrawCloseGlyph(TQRPort& port, const TQRRGB48& fill);
    void DrawGlowingTitle(TQRPort& port, const TQRRect& area);
    // The shown title's face and glow, made again only for another title, font or text size.
    void MakeGlowingTitle();
    void FollowCursor(bool overClose, bool overTitle);
    void CopyTitle(TQRString& out) const;
    bool IsWindoidActive() const;
    // The image look of a 'flot' windoid, else of a 'docu' one.
    bool IsFloatingBar() const noexcept;
    const TQRFontSpec& ImageLookFont() const;

    bool fShowTitle = true;
    TQRRect fTextRect = {0, 0, 0, 0};
    TQRCountedPtr<TGWBody> fSkin;
    int32 fDocumentHeight = 26;
    int32 fFloatingHeight = 23;
    bool fHasCloseBox = true;
    TQRRect fCloseRect;
    int32 fClosePressed = 0;
    std::unique_ptr<TQRImageRef> fCloseImage;
    std::unique_ptr<TQRImageRef> fPressedCloseImage;
    bool fOverClose = false;
    bool fOverTitle = false;
    TQRRect fShapeRect = {0, 0, 0, 0};
    TQRRect fGripRect = {0, 0, 0, 0};
    TQRHeapString fShownTitle;
    struct TGlowingTitle {
        TQRHeapString title;
        TQRString63 font;
        int16 size = 0;
        int16 style = 0;
        int32 width = 0;
        int32 height = 0;
        TQRCountedPtr<TQROffscreen> face;
        TQRCountedPtr<TQROffscreen> glow;
    };
    TGlowingTitle fGlowing;
    // What the image look was last laid out for; its rects and shown title still hold.
    struct TImageLayout {
        bool valid = false;
        TQRRect bar;
        bool document = false;
        TQRRect image;
        TQRString63 font;
        int16 size = 0;
        int16 style = 0;
        TQRHeapString title;
    };
    TImageLayout fImageLayout;
};

// How the windoid holds its title bar.
class IGWTitleBar {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    // Shows the image at the bar's left (none: no icon); the bar's heights follow it.
    virtual void SetIcon(TQRUIImage* icon) = 0;

protected:
    ~IGWTitleBar() = default;
};

// The title bar the windoid holds; it may show an icon at its left.
class TGWTitleBarIconAdornment final : public IGWTitleBar, public TGWTitleBarAdornment {
public:
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWTitleBarIconAdornment>& out);
    const char* GetClassName() const override;

    // One count with the part.
    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override;
    int32 Release() override;
    void SetIcon(TQRUIImage* icon) override;
    TQRUIImage* GetIcon() const noexcept;
    // The icon's bounds moved down by 3; empty without an icon.
    void GetIconRect(TQRRect& out) const noexcept;

    // The icon, then the title bar.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // As the plain bar's, without an icon.
    bool DescribeDrawing(std::vector<uint8>& out) override;
    // A covered icon pixel moves the windoid; the rest as the plain bar.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;

protected:
    int32 ImageLookInset() const noexcept override;

private:
    TQRImageRef fIcon;
};

// Makes the close box behave like a push button: pressed while the mouse is inside, a close
// request when released inside.
class TGWCloseBoxTracker final : public TGWTracker {
public:
    TGWCloseBoxTracker(TGWTitleBarAdornment& bar, const TQRPoint& start);
    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;
    bool IsPressed() const noexcept { return fPressed; }

private:
    TQRCountedPtr<TGWTitleBarAdornment> fBar;
    bool fPressed = false;
    TQRRect fCloseRect;
};

// ---- Side bar, resizer, frame, shadow ----------------------------------------------------------

// A 15-pixel strip along the content's left edge with a rounded tab at its top.
class TGWSideBarAdornment final : public TGWWindoidAdornment {
public:
    TGWSideBarAdornment();
    static void Create(TQRCountedPtr<TGWSideBarAdornment>& out);
    const char* GetClassName() const override;

    void Draw(TQRPort& port, const TQRRect& area) override;
    // The tab, clipped to the visible rectangle.
    void AddToRegions(TQRRegion& opaque, TQRRegion& exposure) override;
    // The tab becomes as long as the rectangle is high.
    void ChildResized(const TQRRect& oldBounds, const TQRRect& newBounds, bool invalidate) override;
    // Taken, and nothing else.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;

    int32 GetTabLength() const noexcept { return fTabLength; }
    void SetTabLength(int32 length) noexcept { fTabLength = length; }
    // Local: {0, -15, 2W, L} with L the tab length (half the height for 0), at most the height.
    void GetTabRect(TQRRect& out) const;

protected:
    bool Place(const TQRRect& content, TQRRect& out) override;

private:
    int32 fTabLength = 0;
};

// A 20 x 20 square over the content's bottom-right corner, 9 pixels out, that resizes.
class TGWResizerAdornment final : public TGWWindoidAdornment {
public:
    TGWResizerAdornment();
    static void Create(TQRCountedPtr<TGWResizerAdornment>& out);
    const char* GetClassName() const override;

    void Draw(TQRPort& port, const TQRRect& area) override;
    // Its size and colours.
    bool DescribeDrawing(std::vector<uint8>& out) override;
    // A resize of the bottom and right edges.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;

protected:
    bool Place(const TQRRect& content, TQRRect& out) override;
};

// A 3-pixel bevel on the content rectangle.
class TGWFrameAdornment final : public TGWWindoidAdornment {
public:
    static void Create(TQRCountedPtr<TGWFrameAdornment>& out);
    const char* GetClassName() const override;

    void Draw(TQRPort& port, const TQRRect& area) override;
    // Only the bevel: the content inside it is the content's, for the wheel too.
    bool ContainsPoint(const TQRPoint& point) override;
    // At a kept top-left only the border strips that changed are invalidated.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    // Never taken.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;

protected:
    bool Place(const TQRRect& content, TQRRect& out) override;
};

// The drop shadow: the windoid rendered once, blurred into an 8-bit mask and kept as pieces
// (in cut-out mode only those outside the content). Its band around the content resizes.
class TGWShadowAdornment final : public TGWWindoidAdornment {
public:
    struct TPiece {
        TQRRect rect;  // in the shadow's coordinates
        // 8-bit coverage, only read: windows of one shape may share it.
        TQRCountedPtr<TQROffscreenBase> mask;
    };

    static void Create(TQRCountedPtr<TGWShadowAdornment>& out);
    const char* GetClassName() const override;

    // Only with the windoid-shadow preference; built first when needed.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // The pieces are invalidated; a new size drops the picture.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    // Only the resize band.
    bool ContainsPoint(const TQRPoint& point) override;
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;

    // Edges of a local point: outside the content but within 7 pixels of it; 0 elsewhere, when
    // the windoid is not resizable or the cut-out mode is off.
    int32 EdgesAt(const TQRPoint& point) const;

    const TQRPoint& GetOffset() const noexcept { return fOffset; }
    int32 GetBlurRadius() const noexcept { return fBlurRadius; }
    float GetTransparency() const noexcept { return fTransparency; }
    bool GetCutOutMode() const noexcept { return fCutOut; }
    // A change drops the picture.
    void SetCutOutMode(bool cutOut);
    bool IsBuilt() const noexcept { return fBuilt; }
    // The next drawing makes the picture again.
    void DropPicture() noexcept { fBuilt = false; }
    // Makes the pieces; any failure leaves none. Built in any case.
    void Build();
    const std::vector<TPiece>& GetPieces() const noexcept { return fPieces; }
    // The content rectangle in the shadow's coordinates, as of the last placement.
    const TQRRect& GetContentInShadow() const noexcept { return fContent; }

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;

protected:
    bool Place(const TQRRect& content, TQRRect& out) override;

private:
    void MakePieces();
    // The pieces of the mask: all of it, or in cut-out mode those outside the content.
    void CutPieces(const TQRCountedPtr<TQROffscreen>& mask);
    void InvalidatePieces();

    TQRPoint fOffset = {7, 7};
    bool fCutOut = true;
    int32 fBlurRadius = 8;
    float fTransparency = 0.3f;
    bool fBuilt = false;
    std::vector<TPiece> fPieces;
    TQRRect fContent = {0, 0, 0, 0};
};

// ---- Mini drawer and button bar ----------------------------------------------------------------

// A rounded tab with a handle image sticking out of one side of the content; a double click on
// the handle collapses and re-opens it.
class TGWMiniDrawerAdornment final : public TGWWindoidAdornment {
public:
    TGWMiniDrawerAdornment();
    static void Create(TQRCountedPtr<TGWMiniDrawerAdornment>& out);
    const char* GetClassName() const override;

    // Loads the side's handle image.
    void SetSide(int32 side);
    int32 GetSide() const noexcept { return fSide; }
    void SetCollapsed(bool collapsed);
    bool IsCollapsed() const noexcept { return fCollapsed; }
    int32 GetOffset() const noexcept { return fOffset; }
    bool CountsFromEnd() const noexcept { return fFromEnd; }
    int32 GetWidth() const noexcept { return fWidth; }
    int32 GetDepth() const noexcept { return fDepth; }
    // Windoid coordinates, as of the last layout.
    const TQRRect& GetDrawerRect() const noexcept { return fDrawerRect; }
    const TQRRect& GetHandleRect() const noexcept { return fHandleRect; }
    // Once until the layout is marked invalid: the drawer, the handle and the bounds.
    void Layout();

    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;
    // Moved by the windoid, the rectangles move along; resized, they are laid out again.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    void Draw(TQRPort& port, const TQRRect& area) override;
    // A double click on the handle toggles; every click is taken.
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;

    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The node's, then 'Side' and 'SEnd' always, the others when not the default.
    void WriteBody(TQRStream& stream) override;

protected:
    bool Place(const TQRRect& content, TQRRect& out) override;

private:
    bool fLayoutValid = false;
    int32 fSide = kGWSideBottom;
    int32 fOffset = 30;
    bool fFromEnd = false;
    int32 fWidth = 150;
    int32 fDepth = 20;
    TQRImageRef fHandle;
    TQRRect fHandleRect = {0, 0, 0, 0};
    TQRRect fDrawerRect = {0, 0, 0, 0};
    bool fCollapsed = false;
};

// A skinned strip below the content holding a row of text buttons aligned to the right.
class TGWButtonBarAdornment final : public TGWScalableImagePart {
public:
    // 7 x 25 with its skin.
    TGWButtonBarAdornment();
    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWButtonBarAdornment>& out);
    const char* GetClassName() const override;

    // The node's, then the bar's own placement.
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;
    // On a covered pixel of the skin's image.
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;

    // A text button of the title and id; an index at or beyond the button count puts it at the
    // left end (the first button added ends up rightmost). Answers the button.
    TGWTextButtonPart* AddButton(const TQRString& title, TQRFourCC id, int32 index);
    // Below the content, as wide as it plus 2; the buttons centred in it.
    void LayoutBar(bool redraw);
    // The node holding the buttons; none before the first.
    TGWNodePart* GetContainer() const;
    // A button's width for a title: the title's width plus 20, at least 60.
    int32 ButtonWidth(const TQRString& title);

private:
    void CentreContainer(TGWNodePart& container, bool layOut);
};

// "TGWSideBarAdornment", "TGWResizerAdornment", "TGWFrameAdornment", "TGWShadowAdornment",
// "TGWTitleBarAdornment", "TGWTitleBarIconAdornment", "TGWMiniDrawerAdornment" and
// "TGWButtonBarAdornment".
void GWRegisterWindoidAdornments();
