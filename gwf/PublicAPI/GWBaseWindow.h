// The root of every framework window: the root node of a part tree with the window's
// description, its owner (the application or a document), its saved placement and the close
// protocol. What owners and documents ask of a window lives here; the concrete frames (the
// platform window, windoids) derive from it.
#pragma once

#include "GWNodePart.h"
#include "QRWindowInfo.h"

class TGWOwner;

// What a part asks of the window that holds it.
class IGWWindowClient {
public:
    // Brings the window to the front (a context menu's load, document reactivation).
    virtual void ClientSelect() = 0;
    // The focus part resigned: the window itself holds the focus.
    virtual void ClientTakeFocus() = 0;

protected:
    ~IGWWindowClient() = default;
};

// The tags of the saved placement block.
constexpr TQRFourCC kGWTagStateBounds = 'bnds';
constexpr TQRFourCC kGWTagPlacementFlags = 'dfps';
constexpr TQRFourCC kGWTagPlacementOffset = 'dpof';
// The tag that opens the block: four blanks.
constexpr TQRFourCC kGWTagStateBlock = '    ';

class TGWBaseWindow : public TGWNodePart, public IGWWindowClient {
public:
    // The current owner becomes the owner; the window joins the base-window list.
    TGWBaseWindow();
    // Leaves the base-window list.
    ~TGWBaseWindow() override;

    const TQRWindowInfo& GetWindowInfo() const noexcept { return fInfo; }
    // Copies every field; the base title becomes the record's title when it has none.
    virtual void SetWindowInfo(const TQRWindowInfo& info);
    // Opens the window as its description asks (shown, placed).
    virtual void Open() = 0;

    // ---- Owner and saved state -----------------------------------------------------------
    TGWOwner* GetOwner() const noexcept { return fOwner.Get(); }
    void CopyOwner(TQRCountedPtr<TGWOwner>& out) const;
    // Counted; the owner is also the next handler of the window's commands.
    virtual void SetOwner(TGWOwner* owner);
    // The application's owner when the application keeps the state, else the owner.
    virtual TGWOwner* GetStateOwner();
    void SetStateKeptByApplication(bool kept) noexcept { fStateKeptByApplication = kept; }
    // The key ('prkw') under which the state owner keeps the placement; 0 keeps none.
    virtual int32 KeepsState();
    void SetStateKey(int32 key) noexcept { fStateKey = key; }
    // One block under four blanks holding WriteState's fields.
    void WriteStateBlock(TQRStream& stream);
    // Such a block, every field through ReadState; a reader failure is thrown with its code.
    void ReadStateBlock(TQRStream& stream);
    // 'bnds' (the bounds in the parent's coordinates), 'dfps' and 'dpof' when not 0.
    virtual void WriteState(TQRStream& stream);
    // 'bnds' sets the bounds, 'dfps' and 'dpof' the placement; others are skipped.
    virtual void ReadState(TQRFourCC tag, TQRStream& stream);
    int32 GetPlacementFlags() const noexcept { return fPlacementFlags; }
    const TQRPoint& GetPlacementOffset() const noexcept { return fPlacementOffset; }
    void SetPlacement(int32 flags, const TQRPoint& offset) noexcept
    {
        fPlacementFlags = flags;
        fPlacementOffset = offset;
    }

    // ---- Documents ---------------------------------------------------------------------------
    // 'CDoc': closing the window asks the owner whether its document may close.
    virtual bool ClosesDocument();
    void SetClosesDocument(bool closes) noexcept { fClosesDocument = closes; }
    // The title as the description gave it, placeholder and all.
    void CopyBaseTitle(TQRString& out) const;
    void CopyTitle(TQRString& out) const;
    virtual void SetTitle(const TQRString& title);
    // The window's item in the application's Window menu; -1 when it has none.
    int16 GetWindowMenuIndex() const noexcept { return fWindowMenuIndex; }
    void SetWindowMenuIndex(int16 index) noexcept { fWindowMenuIndex = index; }

    // ---- Closing -----------------------------------------------------------------------------
    // With 'CDoc' and an owner, the owner's CanClose decides; otherwise true.
    virtual bool CanClose();
    // Once: the state owner saves the placement when the window keeps one, then Destroy.
    virtual void Close();
    // Hidden, the owner told WindowClosed, the part detached.
    virtual void Destroy();
    bool IsClosing() const noexcept { return fClosing; }

    // The owner is dropped too.
    void Detach() override;

private:
    TQRWindowInfo fInfo;
    TQRCountedPtr<TGWOwner> fOwner;
    TQRPoint fPlacementOffset = {0, 0};
    int32 fStateKey = 0;
    int32 fPlacementFlags = 0;
    int16 fWindowMenuIndex = -1;
    bool fClosesDocument = true;
    bool fStateKeptByApplication = true;
    bool fClosing = false;
};

// Every base window, in the order made; not counted (a window leaves when it is destroyed).
uint32 GWCountBaseWindows() noexcept;
TGWBaseWindow* GWGetBaseWindowAt(uint32 index) noexcept;
