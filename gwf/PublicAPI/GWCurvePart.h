// Curve parts: an edit button that shows a curve as a small filled graph and edits it in the
// curve dialog, and the dialog's editor node, which connects the curve part to the dialog's
// display, tool chooser and smooth check box. The dialog edits the curve in place; a cancelled
// run puts back a copy taken before it opened.
#pragma once

#include "GWEditButtonPart.h"
#include "GWNodePart.h"
#include "QRCurve.h"

class TGWCurveDisplayPart;
class TQREvent;

constexpr const char* kGWCurvePartClassName = "TGWCurvePart";
constexpr const char* kGWCurveEditorPartClassName = "TGWCurveEditorPart";

// The dialog and the ids of its parts.
constexpr int16 kGWCurveDialogID = 10101;
constexpr TQRFourCC kGWCurveEditorID = 'edit';
constexpr TQRFourCC kGWCurveDisplayID = 'disp';
constexpr TQRFourCC kGWCurveToolID = 'Tool';
constexpr TQRFourCC kGWCurveSmoothID = 'Smoo';

constexpr TQRInterfaceID kGWCurveHolderInterfaceID = {
    0x04B44017, 0xEFD4, 0x41F2, {0x95, 0x4B, 0x05, 0x63, 0x20, 0xD3, 0x69, 0xE8}};

// What holds a curve it does not own.
class IGWCurveHolder {
public:
    virtual int32 QueryInterface(const TQRInterfaceID& id, void** out) = 0;
    virtual int32 AddRef() = 0;
    virtual int32 Release() = 0;
    virtual void SetCurve(TQRCurve* curve) = 0;
    virtual TQRCurve* GetCurve() = 0;

protected:
    ~IGWCurveHolder() = default;
};

class TGWCurvePart : public TGWEditButtonPart, public IGWCurveHolder {
public:
    TGWCurvePart();
    ~TGWCurvePart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWCurvePart>& out);
    static void Create(TQRCountedPtr<TGWCurvePart>& out) { New(out); }

    // The part as an IGWCurveHolder for its interface id.
    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override { return TGWEditButtonPart::AddRef(); }
    int32 Release() override { return TGWEditButtonPart::Release(); }
    const char* GetClassName() const override;

    // Runs the curve dialog on the curve. Without a curve, a dialog, its editor or the layer
    // window nothing happens; the layer window's dimming and the dialog are put back and
    // closed however the run ends.
    void EditValue() override;
    // The background, a frame and the area under the curve, at 30 % transparency.
    void DrawContent(TQRPort& port, const TQRRect& area) override;
    // The curve forgotten, then the edit button's.
    void Detach() override;

    // Not owned: whoever sets it keeps it alive while the part shows it.
    void SetCurve(TQRCurve* curve) override { fCurve = curve; }
    TQRCurve* GetCurve() override { return fCurve; }

private:
    TQRCurve* fCurve = nullptr;
};

class TGWCurveEditorPart : public TGWNodePart {
public:
    TGWCurveEditorPart();
    ~TGWCurveEditorPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWCurveEditorPart>& out);
    static void Create(TQRCountedPtr<TGWCurveEditorPart>& out) { New(out); }

    const char* GetClassName() const override;

    // Gives the display 'disp' the curve part's curve and the tool 'Tool', and sets 'Smoo' from
    // the curve's linear flag. No curve part, or a 'Tool' that is no tool chooser: 0x80010005.
    void AttachCurvePart(TGWCurvePart* curvePart);

    // Message 5 from 'Smoo' turns the curve linear or smooth; from 'Smoo' and 'disp' it goes on
    // as the curve part's.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // Backspace and delete delete the display's selected key.
    bool HandleKeyDown(TQREvent& event) override;
    void Detach() override;

    TQRCurve* GetCurve() const noexcept { return fCurve; }
    TGWCurveDisplayPart* GetDisplay() const noexcept { return fDisplay.Get(); }

private:
    // The curve part drawn again and its owner told.
    void CurveChanged();

    TQRCurve* fCurve = nullptr;
    TQRCountedPtr<TGWCurvePart> fCurvePart;
    TQRCountedPtr<TGWCurveDisplayPart> fDisplay;
};

// "TGWCurvePart", "TGWCurveEditorPart", "TGWCurveDisplayPart" and "TGWCurveToolChooser".
void GWRegisterCurveParts();
