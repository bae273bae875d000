/*
 * Wraps the fMouse member in a counted object and forwards the capture calls to it, adding the
 * rectangle that confines the cursor and ending a capture that is still active at destruction.
 */
#include "GWMouseSource.h"

#include "GWFrameworkServices.h"
#include "QRException.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWMouseSource";
constexpr TQRRect kNoLayerRect = {0, 0, 800, 600};
// How far inside the rectangle the cursor is held.
constexpr int32 kMargin = 50;

} // namespace

void TGWMouseSource::New(TQRCountedPtr<IGWMouseSource>& out)
{
    TGWMouseSource* source = new (std::nothrow) TGWMouseSource;
    if (!source)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(source);
}

TGWMouseSource::~TGWMouseSource()
{
    // A source released between Begin and End would otherwise leave its capture running.
    fMouse.EndIfActive();
}

int32 TGWMouseSource::QueryInterface(const TQRInterfaceID& id, void** out)
{
    return TQRSharedObject::QueryInterface(id, out);
}

int32 TGWMouseSource::AddRef()
{
    return TQRSharedObject::AddRef();
}

int32 TGWMouseSource::Release()
{
    return TQRSharedObject::Release();
}

void TGWMouseSource::Begin(const TQRPoint& start, bool hideCursor)
{
    TQRRect bounds;
    if (!GWFrameworkServices().GetLayerContentRect(bounds))
        bounds = kNoLayerRect;
    // Without a layer the fallback rectangle becomes 50 to 750 across and 50 to 550 down.
    bounds.Inset(kMargin, kMargin);
    fMouse.Begin(bounds, start, hideCursor);
}

void TGWMouseSource::GetMovement(TQRPoint& out)
{
    fMouse.GetMovement(out);
}

void TGWMouseSource::End()
{
    fMouse.End();
}
