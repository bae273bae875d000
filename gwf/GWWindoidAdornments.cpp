#include "GWWindoidAdornments.h"

#include "GWWindoidPart.h"

#include "QRCountedPtrHelper.h"

TGWWindoidAdornment::TGWWindoidAdornment()
{
    SetPersistent(false);
}

TGWWindoidPart* TGWWindoidAdornment::GetWindoid() const noexcept
{
    return dynamic_cast<TGWWindoidPart*>(GetParent());
}

bool TGWWindoidAdornment::GetContentRect(TQRRect& out) const
{
    TGWWindoidPart* windoid = GetWindoid();
    if (!windoid)
        return false;
    windoid->GetFrameRect(out);
    windoid->ScreenToLocalRect(out);
    return true;
}

bool TGWWindoidAdornment::ParentResized(const TQRRect& oldParent, const TQRRect& newParent, bool invalidate)
{
    TQRRect content;
    TQRRect placed;
    if (GetContentRect(content) && Place(content, placed))
        SetBounds(placed, invalidate, LaysOutChildren());
    return TGWNodePart::ParentResized(oldParent, newParent, invalidate);
}

// ---- Title bar -----------------------------------------------------------------------------

TGWTitleBarAdornment::TGWTitleBarAdornment()
{
    SetRegionMode(kGWRegionExposure);
    SetMInv(true);
}

const char* TGWTitleBarAdornment::GetClassName() const
{
    return kGWTitleBarAdornmentClassName;
}

void TGWTitleBarAdornment::TitleChanged()
{
    fShowTitle = true;
    Invalidate();
}

int32 TGWTitleBarAdornment::HeightForLayer(int32 layer) const noexcept
{
    switch (layer) {
    case kGWLayerFloating: return fFloatingHeight;
    case kGWLayerDialog: return 20;
    default: return fDocumentHeight;
    }
}

bool TGWTitleBarAdornment::Place(const TQRRect& content, TQRRect& out)
{
    const int32 layer = GetWindoid()->GetLayer();
    const bool imageOrDialogLook =
        layer == kGWLayerDocument || layer == kGWLayerFloating || layer == kGWLayerDialog;
    const int32 grip = !imageOrDialogLook && fShowTitle ? 14 : 0;
    out = {content.left - 1 - grip, content.top - HeightForLayer(layer), content.right + 1, content.top};
    return true;
}

void TGWTitleBarIconAdornment::Create(TQRCountedPtr<TGWTitleBarIconAdornment>& out)
{
    QRNewCounted<TGWTitleBarIconAdornment>(out);
}

const char* TGWTitleBarIconAdornment::GetClassName() const
{
    return kGWTitleBarIconAdornmentClassName;
}

// ---- Side bar, resizer, frame, shadow ----------------------------------------------------------

TGWSideBarAdornment::TGWSideBarAdornment()
{
    SetRegionMode(kGWRegionExposure);
    SetMInv(true);
}

void TGWSideBarAdornment::Create(TQRCountedPtr<TGWSideBarAdornment>& out)
{
    QRNewCounted<TGWSideBarAdornment>(out);
}

const char* TGWSideBarAdornment::GetClassName() const
{
    return kGWSideBarAdornmentClassName;
}

bool TGWSideBarAdornment::Place(const TQRRect& content, TQRRect& out)
{
    out = {content.left - 15, content.top, content.left, content.bottom};
    return true;
}

TGWResizerAdornment::TGWResizerAdornment()
{
    SetRegionMode(kGWRegionExposure);
}

void TGWResizerAdornment::Create(TQRCountedPtr<TGWResizerAdornment>& out)
{
    QRNewCounted<TGWResizerAdornment>(out);
}

const char* TGWResizerAdornment::GetClassName() const
{
    return kGWResizerAdornmentClassName;
}

bool TGWResizerAdornment::Place(const TQRRect& content, TQRRect& out)
{
    out = {content.right - 11, content.bottom - 11, content.right + 9, content.bottom + 9};
    return true;
}

void TGWFrameAdornment::Create(TQRCountedPtr<TGWFrameAdornment>& out)
{
    QRNewCounted<TGWFrameAdornment>(out);
}

const char* TGWFrameAdornment::GetClassName() const
{
    return kGWFrameAdornmentClassName;
}

bool TGWFrameAdornment::Place(const TQRRect& content, TQRRect& out)
{
    out = content;
    return true;
}

void TGWShadowAdornment::Create(TQRCountedPtr<TGWShadowAdornment>& out)
{
    QRNewCounted<TGWShadowAdornment>(out);
}

const char* TGWShadowAdornment::GetClassName() const
{
    return kGWShadowAdornmentClassName;
}

bool TGWShadowAdornment::Place(const TQRRect&, TQRRect& out)
{
    TGWWindoidPart* windoid = GetWindoid();
    TQRRect others;
    others.SetInverted();
    for (uint32 i = 0; i < windoid->GetChildCount(); ++i) {
        TGWLeafPart* child = windoid->GetChildAt(i);
        if (child == this)
            continue;
        TQRRect bounds;
        child->GetBoundsToParent(bounds);
        others.Union(bounds);
    }
    if (others.left > others.right || others.top > others.bottom)
        return false;
    const int32 d = 2 * fBlurRadius;
    out = {others.left + fOffset.x - d, others.top + fOffset.y - d, others.right + fOffset.x + d,
           others.bottom + fOffset.y + d};
    return true;
}
