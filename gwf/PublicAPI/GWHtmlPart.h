// Two leaf parts whose content something else draws. The html part hands its area to a render
// delegate of the core, which follows its bounds on the screen; the offscreen part shows an
// offscreen bitmap scaled into its bounds, and a grey and white checkerboard while it has none.
#pragma once

#include "GWLeafPart.h"
#include "QRRefCounted.h"

#include <memory>

class TQROffscreen;
class TQRRenderDelegate;

constexpr const char* kGWHtmlPartClassName = "TGWHtmlPart";
constexpr const char* kGWOffscreenPartClassName = "TGWOffscreenPart";
constexpr TQRFourCC kGWTagOffscreenPart = 'Ofsc';

constexpr TQRInterfaceID kGWOffscreenInterfaceID = {
    0x77A1EF6A, 0x524A, 0x4F43, {0x8A, 0x38, 0xC3, 0x8F, 0x70, 0x53, 0x9D, 0xE9}};
constexpr TQRInterfaceID kGWHtmlContentInterfaceID = {
    0x2c6f0d93, 0x81b5, 0x4e2a, {0xb7, 0x44, 0x1d, 0x9e, 0x60, 0xa3, 0x5f, 0x28}};

// What an html part shows: handed to the delegate as it stands.
class IGWHtmlContent {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    virtual IGWPart* GetOwningPart() = 0;
    // A delegate is made on first content; the part is invalidated.
    virtual void SetContent(void* content) = 0;

protected:
    ~IGWHtmlContent() = default;
};

class TGWHtmlPart : public TGWLeafPart, public IGWHtmlContent {
public:
    TGWHtmlPart();
    ~TGWHtmlPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWHtmlPart>& out);
    static void Create(TQRCountedPtr<TGWHtmlPart>& out) { New(out); }

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWLeafPart::AddRef(); }
    int32 Release() override { return TGWLeafPart::Release(); }
    const char* GetClassName() const override;

    IGWPart* GetOwningPart() override { return this; }
    void SetContent(void* content) override;
    TQRRenderDelegate* GetDelegate() const noexcept { return fDelegate.get(); }
    // Whether any html part holds a delegate now; without one a move has nothing to follow.
    static bool AnyHoldsDelegate() noexcept;

    // The update area goes to the delegate in screen coordinates; nothing without one.
    void Draw(TQRPort& port, const TQRRect& area) override;
    // The delegate follows the bounds on the screen first.
    bool ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate) override;
    // The delegate closes and goes, then the leaf's.
    void Detach() override;

private:
    std::unique_ptr<TQRRenderDelegate> fDelegate;
};

class IGWOffscreen {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    virtual IGWPart* GetPart() = 0;
    // Replaces the offscreen by a new one of the size; 0x80010002 when it cannot be made.
    virtual void SetOffscreen(int32 width, int32 height, int32 depth) = 0;
    virtual void ReleaseOffscreen() = 0;
    virtual TQROffscreen* GetOffscreen() = 0;
    // The checkerboard over the whole offscreen; 32-bit offscreens only.
    virtual void FillChecker() = 0;
    // A point of the part's window, scaled into the offscreen's pixels; a point on the right or
    // bottom edge maps to the width or height. False, and the zero point, outside the part.
    virtual bool ToOffscreenPoint(TQRPoint& point) = 0;
    // {0, 0, width, height}, or the zero rect without an offscreen.
    virtual TQRRect GetOffscreenRect() = 0;

protected:
    ~IGWOffscreen() = default;
};

class TGWOffscreenPart : public TGWLeafPart, public IGWOffscreen {
public:
    TGWOffscreenPart();
    ~TGWOffscreenPart() override;

    static void New(TQRCountedPtr<TGWOffscreenPart>& out);

    static void Create(TQRCountedPtr<TGWOffscreenPart>& out) { New(out); }

    // Squares of the checkerboard and their two colours.
    static constexpr int32 kCheckerSize = 16;
    static constexpr uint32 kCheckerLight = 0xFFFFFFFF;
    static constexpr uint32 kCheckerDark = 0xFF808080;

    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWLeafPart::AddRef(); }
    int32 Release() override { return TGWLeafPart::Release(); }
    const char* GetClassName() const override;
    TQRFourCC GetTag() const override { return kGWTagOffscreenPart; }

    IGWPart* GetPart() override { return this; }
    void SetOffscreen(int32 width, int32 height, int32 depth) override;
    void ReleaseOffscreen() override;
    TQROffscreen* GetOffscreen() override { return fOffscreen; }
    void FillChecker() override;
    bool ToOffscreenPoint(TQRPoint& point) override;
    TQRRect GetOffscreenRect() override;

    // The offscreen scaled into the bounds, or the checkerboard from the part's corner.
    void Draw(TQRPort& port, const TQRRect& area) override;
    void Detach() override;

private:
    TQROffscreen* fOffscreen = nullptr;
};
