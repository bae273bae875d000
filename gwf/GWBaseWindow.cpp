#include "GWBaseWindow.h"

#include "GWApplicationInterface.h"
#include "GWOwner.h"
#include "QRException.h"
#include "QRStream.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<TGWBaseWindow*>& BaseWindows()
{
    static std::vector<TGWBaseWindow*> windows;
    return windows;
}

// Hands every field of the state block to the window.
class TStateBlockReader final : public TQRTokenHandler {
public:
    explicit TStateBlockReader(TGWBaseWindow& window) : fWindow(window) {}
    void ReadTag(TQRFourCC tag, TQRStream& stream) override { fWindow.ReadState(tag, stream); }

private:
    TGWBaseWindow& fWindow;
};

} // namespace

TGWBaseWindow::TGWBaseWindow() : fOwner(GetCurrentOwner())
{
    BaseWindows().push_back(this);
    if (fOwner)
        SetNextHandler(fOwner.Get());
}

TGWBaseWindow::~TGWBaseWindow()
{
    std::vector<TGWBaseWindow*>& windows = BaseWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void TGWBaseWindow::SetWindowInfo(const TQRWindowInfo& info)
{
    fInfo = info;
    if (fInfo.baseTitle.GetByteLength() == 0)
        fInfo.baseTitle.Assign(fInfo.title);
}

void TGWBaseWindow::CopyOwner(TQRCountedPtr<TGWOwner>& out) const
{
    out = fOwner;
}

void TGWBaseWindow::SetOwner(TGWOwner* owner)
{
    fOwner = owner;
    SetNextHandler(owner);
}

TGWOwner* TGWBaseWindow::GetStateOwner()
{
    if (fStateKeptByApplication) {
        IGWApplication* application = GWGetCurrentApplication();
        return application ? application->GetApplicationOwner() : nullptr;
    }
    return fOwner.Get();
}

int32 TGWBaseWindow::KeepsState()
{
    return fStateKey;
}

void TGWBaseWindow::WriteStateBlock(TQRStream& stream)
{
    TokenBeginBlock(stream, kGWTagStateBlock);
    WriteState(stream);
    TokenEndBlock(stream);
}

void TGWBaseWindow::ReadStateBlock(TQRStream& stream)
{
    TStateBlockReader(*this).ReadBlock(stream);
}

void TGWBaseWindow::WriteState(TQRStream& stream)
{
    TQRRect bounds;
    GetBoundsToParent(bounds);
    TokenWriteRect(stream, kGWTagStateBounds, bounds);
    if (fPlacementFlags != 0)
        TokenWriteLong(stream, kGWTagPlacementFlags, fPlacementFlags);
    if (fPlacementOffset.x != 0 || fPlacementOffset.y != 0)
        TokenWritePoint(stream, kGWTagPlacementOffset, fPlacementOffset);
}

void TGWBaseWindow::ReadState(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kGWTagStateBounds: {
        TQRRect bounds;
        TokenReadRect(stream, bounds);
        SetBounds(bounds, true, true);
        break;
    }
    case kGWTagPlacementFlags:
        fPlacementFlags = TokenReadLong(stream);
        TokenCheckValue(stream);
        break;
    case kGWTagPlacementOffset: TokenReadPoint(stream, fPlacementOffset); break;
    default: TokenSkipBlock(stream); break;
    }
}

bool TGWBaseWindow::ClosesDocument()
{
    return fClosesDocument;
}

void TGWBaseWindow::CopyBaseTitle(TQRString& out) const
{
    out.Assign(fInfo.baseTitle);
}

void TGWBaseWindow::CopyTitle(TQRString& out) const
{
    out.Assign(fInfo.title);
}

void TGWBaseWindow::SetTitle(const TQRString& title)
{
    fInfo.title.Assign(title);
}

bool TGWBaseWindow::CanClose()
{
    if (fOwner && ClosesDocument())
        return fOwner->CanClose();
    return true;
}

void TGWBaseWindow::Close()
{
    if (fClosing)
        return;
    fClosing = true;
    if (KeepsState() != 0) {
        if (TGWOwner* owner = GetStateOwner())
            owner->SaveWindowState(this);
    }
    Destroy();
}

void TGWBaseWindow::Destroy()
{
    TQRCountedPtr<TGWBaseWindow> keep(this);
    SetShown(false, false);
    if (TQRCountedPtr<TGWOwner> owner = fOwner)
        owner->WindowClosed(this);
    Detach();
}

void TGWBaseWindow::Detach()
{
    TGWNodePart::Detach();
    fOwner = nullptr;
}

uint32 GWCountBaseWindows() noexcept
{
    return uint32(BaseWindows().size());
}

TGWBaseWindow* GWGetBaseWindowAt(uint32 index) noexcept
{
    return BaseWindows()[index];
}
