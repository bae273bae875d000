// The curve dialog's tool chooser: a radio cluster whose four radios, by their ids, stand for
// moving, adding, deleting and toggling keys.
#pragma once

#include "GWCurveDisplayPart.h"
#include "GWRadioCluster.h"

constexpr const char* kGWCurveToolChooserClassName = "TGWCurveToolChooser";

// The radios' ids.
constexpr TQRFourCC kGWCurveMoveRadioID = 'tMov';
constexpr TQRFourCC kGWCurveAddRadioID = 'tAdd';
constexpr TQRFourCC kGWCurveDeleteRadioID = 'tDel';
constexpr TQRFourCC kGWCurveToggleRadioID = 'tTgl';

class TGWCurveToolChooser : public TGWRadioCluster, public IGWCurveTool {
public:
    TGWCurveToolChooser();
    ~TGWCurveToolChooser() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWCurveToolChooser>& out);
    static void Create(TQRCountedPtr<TGWCurveToolChooser>& out) { New(out); }

    // The chooser itself as an IGWCurveTool for its interface id.
    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWRadioCluster::AddRef(); }
    int32 Release() override { return TGWRadioCluster::Release(); }
    const char* GetClassName() const override;

    // The chosen radio's tool; moving while none of the four is chosen.
    int32 GetTool() override;
};
