/*
 * A radio cluster that also answers as an IGWCurveTool: callers query it for that interface and
 * GetTool works out the tool from the chosen radio on each call.
 */
#include "GWCurveToolChooser.h"

#include "QRException.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWCurveToolChooser";

} // namespace

TGWCurveToolChooser::TGWCurveToolChooser() = default;

TGWCurveToolChooser::~TGWCurveToolChooser() = default;

void TGWCurveToolChooser::New(TQRCountedPtr<TGWCurveToolChooser>& out)
{
    TGWCurveToolChooser* chooser = new (std::nothrow) TGWCurveToolChooser;
    if (!chooser)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(chooser);
}

int32 TGWCurveToolChooser::QueryInterface(const TQRInterfaceID& id, void** out)
{
    if (id != kGWCurveToolInterfaceID)
        return TGWRadioCluster::QueryInterface(id, out);
    *out = static_cast<IGWCurveTool*>(this);
    // The pointer handed out carries its own reference, which the caller has to release.
    AddRef();
    return kQRNoError;
}

const char* TGWCurveToolChooser::GetClassName() const
{
    return kGWCurveToolChooserClassName;
}

int32 TGWCurveToolChooser::GetTool()
{
    // kGWCurveDeleteRadioID gives kGWCurveToolDelete, for example; an ID outside the three cases
    // falls back to the move tool.
    switch (TQRFourCC(GetChosenID())) {
    case kGWCurveAddRadioID: return kGWCurveToolAdd;
    case kGWCurveDeleteRadioID: return kGWCurveToolDelete;
    case kGWCurveToggleRadioID: return kGWCurveToolToggle;
    default: return kGWCurveToolMove;
    }
}
