// The program's object for one native window: made from a window-info record, it knows its
// kind, bounds and size state, converts coordinates, invalidates and validates areas, brackets
// painting and hands out a drawing port. Every platform window with a native window is in the
// window list, through which a message finds the window it belongs to.
#pragma once

#include "QRArray.h"
#include "QRPort.h"
#include "QRRGB48.h"
#include "QRShimPaint.h"
#include "QRShimTypes.h"
#include "QRWindowInfo.h"

// Window kinds ('WndT').
constexpr int32 kQRWindowKindWrapped = 0;
constexpr int32 kQRWindowKindFloating = 1;
constexpr int32 kQRWindowKindDialog = 2;
constexpr int32 kQRWindowKindDocument = 3;
constexpr int32 kQRWindowKindPopupMenu = 4;
constexpr int32 kQRWindowKindNone = 5;
constexpr int32 kQRWindowKindEmbedded = 6;

// Size states ('SzSt').
constexpr int32 kQRSizeNormal = 1;
constexpr int32 kQRSizeMaximized = 2;
constexpr int32 kQRSizeMinimized = 3;

class TQRPlatformWindowBase {
public:
    explicit TQRPlatformWindowBase(const TQRWindowInfo& info);
    TQRPlatformWindowBase(const TQRPlatformWindowBase&) = delete;
    TQRPlatformWindowBase& operator=(const TQRPlatformWindowBase&) = delete;
    virtual ~TQRPlatformWindowBase();

    // What the base cannot do throws 0x80010003.
    virtual void InvalidateRect(const TQRRect& rect);
    virtual void ValidateRect(const TQRRect& rect);
    virtual void Show(bool show, bool activate);
    // {0, 0, client width, client height}.
    virtual void GetContentRect(TQRRect& out);
    // The content rect of the normal placement, in the parent's coordinates.
    virtual void GetBounds(TQRRect& out);
    virtual int32 SetBounds(const TQRRect& content);
    virtual void SetTitle(const TQRString& title);
    virtual void GetTitle(TQRString& out);
    virtual bool IsVisible();
    virtual QRShim::HWND GetHandle() const;
    virtual void BringToFront();
    // The framework object that owns this window; not counted.
    virtual void* GetClient();
    virtual void SetClient(void* client);
    virtual bool NeedsUpdate();
    // Brackets drawing the update region: out is its bounding box.
    virtual void BeginUpdate(TQRRect& out);
    virtual void EndUpdate();
    virtual void DrawGrowPattern(const TQRRect& rect);
    // Client coordinates against screen coordinates.
    virtual void ScreenToLocalRect(TQRRect& rect);
    virtual void ScreenToLocalPoint(TQRPoint& point);
    virtual void LocalToScreenRect(TQRRect& rect);
    virtual void LocalToScreenPoint(TQRPoint& point);
    // White.
    virtual void GetBackColor(TQRRGB48& out);
    // 0 and 0.
    virtual void GetOffsets(int32& a, int32& b);
    virtual TQRPlatformWindowBase* GetSelf();
    virtual void SetSizeState(int32 state);
    virtual void ApplySpec(const TQRWindowInfo& info);
    virtual int32 GetSizeState();
    // The window's drawing port, made on first use, with a reference for the caller.
    virtual void CopyPort(TQRPortPtr& out);
    // Shows at once what was drawn within the area (client coordinates). False where the
    // window cannot show a part of itself: its port's Flush shows everything then.
    bool PresentArea(const TQRRect& area);

    int32 GetKind() const noexcept { return fInfo.windowType; }
    const TQRWindowInfo& GetInfo() const noexcept { return fInfo; }

protected:
    TQRWindowInfo fInfo;
    TQRPortPtr fPort;
    void* fClient = nullptr;
};

class TQRPlatformWindow : public TQRPlatformWindowBase {
public:
    // Makes the native window of the record's kind; `created` tells whether it exists.
    explicit TQRPlatformWindow(const TQRWindowInfo& info);
    // Wraps a native window made elsewhere (the frame's MDI client).
    explicit TQRPlatformWindow(QRShim::HWND foreign);
    ~TQRPlatformWindow() override;

    void InvalidateRect(const TQRRect& rect) override;
    void ValidateRect(const TQRRect& rect) override;
    void Show(bool show, bool activate) override;
    void GetContentRect(TQRRect& out) override;
    void GetBounds(TQRRect& out) override;
    int32 SetBounds(const TQRRect& content) override;
    void SetTitle(const TQRString& title) override;
    void GetTitle(TQRString& out) override;
    bool IsVisible() override;
    QRShim::HWND GetHandle() const override;
    void BringToFront() override;
    bool NeedsUpdate() override;
    // The port is clipped to the update region until EndUpdate.
    void BeginUpdate(TQRRect& out) override;
    void EndUpdate() override;
    // A size grip: the rect in the button face with diagonals in shadow, highlight and face.
    void DrawGrowPattern(const TQRRect& rect) override;
    void ScreenToLocalRect(TQRRect& rect) override;
    void ScreenToLocalPoint(TQRPoint& point) override;
    void LocalToScreenRect(TQRRect& rect) override;
    void LocalToScreenPoint(TQRPoint& point) override;
    // The context's background colour, each channel c as c x 256.
    void GetBackColor(TQRRGB48& out) override;
    void SetSizeState(int32 state) override;
    void ApplySpec(const TQRWindowInfo& info) override;
    int32 GetSizeState() override;
    // A software port on the window's own pixels, with the context's origin; a flush shows what
    // it drew. Null without a context.
    void CopyPort(TQRPortPtr& out) override;

    bool IsCreated() const noexcept { return fCreated; }
    bool IsMoving() const noexcept { return fMoving; }
    bool OpensMaximized() const noexcept { return fOpenMaximized; }

private:
    // The native window of the record's kind; false when none could be made.
    bool CreateNative();
    void TakeDeviceContext();
    void DestroyNative();
    // A client rect moved by the context's viewport origin.
    TQRRect OnDevice(const TQRRect& rect) const;
    // What the frame takes off the window rect, side by side.
    TQRRect Insets() const;

    bool fCreated = false;
    QRShim::HWND fHandle = nullptr;
    // Taken once the native window exists, background mode transparent.
    QRShim::HDC fDeviceContext = nullptr;
    QRShim::PAINTSTRUCT fPaint = {};
    bool fMoving = false;
    bool fOpenMaximized = false;
    bool fForeign = false;
};

// Null without memory; the caller tests IsCreated.
TQRPlatformWindow* QRNewPlatformWindow(const TQRWindowInfo& info);
TQRPlatformWindow* QRNewWrappedPlatformWindow(QRShim::HWND foreign);

// Every platform window whose native window exists, in creation order; not owning. Made at
// the first addition.
extern TQRArray<TQRPlatformWindow*>* QRWindowList;
void QRAddToWindowList(TQRPlatformWindow* window);
// Its first occurrence.
void QRRemoveFromWindowList(TQRPlatformWindow* window) noexcept;
void QRFreeWindowList() noexcept;
// Null for a handle no listed window has.
TQRPlatformWindow* QRFindPlatformWindow(QRShim::HWND handle) noexcept;
