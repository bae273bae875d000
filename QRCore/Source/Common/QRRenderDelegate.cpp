/*
 * Defines a drawing delegate whose base only stores its bounds and reports an abstract call for
 * the rest, plus a null delegate that does nothing. QRNewRenderDelegate returns the null one,
 * which the caller owns.
 */
#include "QRRenderDelegate.h"

#include "QRException.h"

TQRRenderDelegate::TQRRenderDelegate(void*) {}

TQRRenderDelegate::~TQRRenderDelegate() = default;

void TQRRenderDelegate::SetBounds(const TQRRect& rect)
{
    bounds = rect;
}

void TQRRenderDelegate::Render(void*)
{
    QRAbstractCall();
}

void TQRRenderDelegate::Update(const TQRRect&)
{
    QRAbstractCall();
}

void TQRRenderDelegate::Detach()
{
    QRAbstractCall();
}

void TQRNullRenderDelegate::Render(void*) {}

void TQRNullRenderDelegate::Update(const TQRRect&) {}

void TQRNullRenderDelegate::Detach() {}

TQRRenderDelegate* QRNewRenderDelegate(void* window)
{
    return new TQRNullRenderDelegate(window);
}
