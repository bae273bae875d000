/*
 * Routes layer window requests to one replaceable services object, with a default that reports no
 * layer window and leaves coordinates unchanged.
 */
#include "GWLayerServices.h"

#include "GWLeafPart.h"
#include "QRGraphicsPort.h"

namespace {

TGWLayerServices gNoLayer;
TGWLayerServices* gServices = nullptr;

} // namespace

TGWLayerServices::~TGWLayerServices() = default;

bool TGWLayerServices::HasLayerWindow()
{
    return false;
}

void TGWLayerServices::AddLayerTopChild(TGWLeafPart&) {}

void TGWLayerServices::LayerScreenToLocal(TQRPoint&) {}

void TGWLayerServices::LayerLocalToScreen(TQRPoint&) {}

bool TGWLayerServices::GetLayerContentRect(TQRRect&)
{
    return false;
}

void TGWLayerServices::FindLayerWindowAt(const TQRPoint&, TQRCountedPtr<TGWLeafPart>& out)
{
    out = nullptr;
}

void TGWLayerServices::BringWindowForward(TGWLeafPart&) {}

void TGWLayerServices::CopyScreenDrawingPort(TQRPortPtr& out)
{
    QRGetScreenPort(out);
}

void GWSetLayerServices(TGWLayerServices* services) noexcept
{
    gServices = services;
}

TGWLayerServices& GWLayerServices() noexcept
{
    // Callers get a usable reference without testing for null; installing null returns to the
    // default object. The pointer is not owned here, so an installed object must outlive its use.
    return gServices ? *gServices : gNoLayer;
}

// Converts two opposite corners and builds the rect again from the results.
void GWLayerScreenToLocalRect(TQRRect& rect)
{
    TQRPoint topLeft = {rect.left, rect.top};
    TQRPoint bottomRight = {rect.right, rect.bottom};
    GWLayerServices().LayerScreenToLocal(topLeft);
    GWLayerServices().LayerScreenToLocal(bottomRight);
    rect.SetFromPoints(topLeft, bottomRight);
}
