// The framework's alerts: dialogoids loaded from one of four 'Dlog' trees, each with a message
// part 'AMsg' and a severity image 'Sevr'. The functions load one, put a text into it (given,
// from a 'STR#' list, with parameters), give it a severity and buttons, run it modally and
// answer the index of the pressed button. Nothing of an alert outlives its call.
#pragma once

#include "GWDialogoidPart.h"
#include "QRString.h"

#include <span>
#include <vector>

constexpr const char* kGWAlertClassName = "TGWAlert";

// The alert of kind 0, 1, 2 and 3; any other kind is kind 1's.
constexpr int16 kGWAlertDialogIDs[] = {10039, 10040, 10041, 10042};
constexpr TQRFourCC kGWAlertMessageID = 'AMsg';
constexpr TQRFourCC kGWAlertSeverityID = 'Sevr';
// Kind 2's third button.
constexpr TQRFourCC kGWAlertNoButtonID = 'NoBt';
// The caller's third and later buttons: 'ExB0', 'ExB1', ...
constexpr TQRFourCC kGWAlertExtraButtonID = 'ExB0';
// Severity images 0, 1, 2 and any other.
constexpr int16 kGWSeverityImages[] = {10830, 10831, 10832, 10833};
// A message is never shorter than this.
constexpr int32 kGWAlertMinimumMessageHeight = 40;

class TGWAlert : public TGWDialogoidPart {
public:
    TGWAlert();
    ~TGWAlert() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWAlert>& out);

    const char* GetClassName() const override;

    int32 GetKind() const noexcept { return fKind; }
    void SetKind(int32 kind) noexcept { fKind = kind; }
    // 0 the first button (OK), 1 the second, 2 kind 2's 'NoBt', i the i-th given button.
    int32 GetResult() const noexcept { return fResult; }
    const std::vector<int32>& GetCallerIDs() const noexcept { return fCallerIDs; }

    // Into 'AMsg', and the height fitted to it at once. No such static text: 0x80010005.
    void SetMessage(const TQRString& text);
    // The image of the severity in 'Sevr'. No such image part: 0x80010005.
    void SetSeverity(int32 severity);
    // One button per title with the ids given, the first rightmost; kind 2's 'NoBt' is hidden.
    void SetCallerButtons(std::span<const TQRString* const> titles, const std::vector<int32>& ids);
    // The frame's bottom moved so that 'AMsg' holds its measured text, at least 40 high.
    void FitMessage();

    bool Accept() override;
    void Cancel() override;
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // The message fitted, then the windoid's placement.
    void PlaceOnOpen() override;

private:
    int32 fKind = 0;
    int32 fResult = 0;
    std::vector<int32> fCallerIDs;
    bool fFitted = false;
};

// The alert of the kind ('Dlog' 10039-10042, read through the resource chain); a root of
// another class, or a missing 'AMsg' or 'Sevr', throws 0x80010005.
void GWLoadAlert(TQRCountedPtr<TGWAlert>& out, int32 kind);
// The id of the i-th given button: 'OkBt', 'CaBt', then 'ExB0' raised by i - 2.
TQRFourCC GWAlertButtonID(int32 index) noexcept;

// The framework's alerts behind the alert service (used while a layer window and an
// application exist). Each answers the alert's result.
int32 GWRunShowAlert(const TQRString& text);
int32 GWRunListAlert(int16 listID, int32 index, const TQRString& text);
int32 GWRunErrorAlert(int16 listID, int32 index, const TQRString& text0, const TQRString& text1,
                      const TQRString& text2);
int32 GWShowAlertButtons(int32 kind, int32 severity, std::span<const TQRString* const> titles, const TQRString& text,
                         std::span<const TQRString* const> parameters);
int32 GWListAlertButtonsOf(int32 kind, int32 severity, std::span<const TQRString* const> titles, int16 listID,
                           int32 index, std::span<const TQRString* const> parameters);
// With the flag set: 0, nothing shown. Otherwise the alert with the don't-show-again row,
// whose box the flag takes afterwards.
int32 GWShowAlertSkippable(int32 kind, const TQRString& text, bool& skip);
// The same with the entry of a string list as the text (the windoid trackers' undock hint);
// without the framework's windoids, the plain list alert, whose box is never ticked.
int32 GWShowEntryAlertSkippable(int32 kind, int16 listID, int32 index, bool& skip);
// Framework alerts can run: a layer window and an application exist.
bool GWCanRunFrameworkAlerts() noexcept;

// "TGWDialogoidPart" and "TGWAlert".
void GWRegisterAlertParts();
