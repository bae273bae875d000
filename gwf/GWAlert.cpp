/*
 * Loads modal alert dialogs from resources, fills in their message, icon and buttons, runs them
 * and answers which button ended them. The free functions build the text from a caller's string or
 * a string-list entry, then pass a fill callback through RunAlert to WithAlert, which loads, runs
 * and closes the alert. Button presses reach HandleMessage, which leaves the answer in fResult for
 * WithAlert to read after the run. The message must be fitted before the dialog is placed, so both
 * SetMessage and PlaceOnOpen go through FitMessage.
 */
#include "GWAlert.h"

#include "GWApplicationInterface.h"
#include "GWDesktopWindow.h"
#include "GWImagePart.h"
#include "GWMessages.h"
#include "GWPartRegistry.h"
#include "GWStaticTextPart.h"
#include "GWAlertService.h"
#include "QRCountedPtrHelper.h"
#include "QRException.h"
#include "QRPort.h"
#include "QRResourceChain.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "GWAlert";

// Measuring flags of the message: wrapped, or one line.
constexpr int32 kMeasureWrapped = 0;
constexpr int32 kMeasureSingleLine = 2;

[[noreturn]] void ThrowBadAlert(int32 line)
{
    QRThrow(kQRErrInternal, kSource, line);
}

template <class T>
T* FindPartOf(TGWLeafPart& root, TQRFourCC id)
{
    // Null covers both an absent ID and a part of another class, so callers need one test.
    IGWPart* found = root.FindPartByID(id);
    return found ? dynamic_cast<T*>(found->GetLeafPart()) : nullptr;
}

TGWStaticTextPart& MessagePart(TGWAlert& alert)
{
    TGWStaticTextPart* message = FindPartOf<TGWStaticTextPart>(alert, kGWAlertMessageID);
    if (!message)
        ThrowBadAlert(__LINE__);
    return *message;
}

// The list's entry with its markers replaced; false when the entry is missing.
bool Entry(int16 listID, int32 index, TQRString& out)
{
    // A missing entry leaves out as it was; GWListAlertButtonsOf then shows an empty message.
    TQRString255 entry;
    if (QRGetIndString(entry, listID, index) != kQRNoError)
        return false;
    out.Assign(entry);
    return true;
}

void Substitute(TQRString& text, std::span<const TQRString* const> parameters)
{
    QRSubstituteParams(text, parameters.data(), int32(parameters.size()));
}

// Loads an alert of the kind and runs it; it is closed however the run ends. Answers its result.
template <class TRun>
int32 WithAlert(int32 kind, TRun run)
{
    TQRCountedPtr<TGWAlert> alert;
    GWLoadAlert(alert, kind);
    struct TClose {
        TGWAlert& alert;
        ~TClose() { alert.CloseDialog(); }
    } close{*alert.Get()};
    run(*alert.Get());
    // The result is copied before close's destructor runs, and close is destroyed before alert, so
    // its reference is still good when CloseDialog is called.
    return alert->GetResult();
}

template <class TFill>
int32 RunAlert(int32 kind, TFill fill)
{
    return WithAlert(kind, [&](TGWAlert& alert) {
        fill(alert);
        alert.RunModalDiscard();
    });
}

} // namespace

TGWAlert::TGWAlert() = default;

TGWAlert::~TGWAlert() = default;

void TGWAlert::Create(TQRCountedPtr<TGWAlert>& out)
{
    QRNewCounted<TGWAlert>(out);
}

const char* TGWAlert::GetClassName() const
{
    return kGWAlertClassName;
}

void TGWAlert::SetMessage(const TQRString& text)
{
    MessagePart(*this).SetText(text);
    // New text makes the earlier fit stale; without this reset FitMessage would return at once.
    fFitted = false;
    FitMessage();
}

void TGWAlert::SetSeverity(int32 severity)
{
    TGWImagePart* image = FindPartOf<TGWImagePart>(*this, kGWAlertSeverityID);
    if (!image)
        ThrowBadAlert(__LINE__);
    // Severities 0 to 2 pick their own image; anything else, negatives included, takes the fourth.
    const int32 index = severity >= 0 && severity < 3 ? severity : 3;
    image->SetImageID(kGWSeverityImages[index]);
}

void TGWAlert::SetCallerButtons(std::span<const TQRString* const> titles, const std::vector<int32>& ids)
{
    // The ids must be in the same order as the titles, since HandleMessage answers a button's
    // position in this list.
    fCallerIDs = ids;
    std::vector<TQRString255> shortTitles;
    for (const TQRString* title : titles)
        shortTitles.emplace_back(*title);
    SetButtons(shortTitles, ids);
    // The caller's buttons take the place of kind 2's own third one.
    if (IGWPart* no = FindPartByID(kGWAlertNoButtonID))
        no->SetShown(false, true);
}

void TGWAlert::FitMessage()
{
    if (fFitted)
        return;
    TGWStaticTextPart& message = MessagePart(*this);
    TQRPoint size;
    message.GetSize(size);
    const int32 measured = QRMeasureTextHeight(message.GetText(), message.GetPartInfo().textStyle, size.x,
                                               message.GetWrap() ? kMeasureWrapped : kMeasureSingleLine);
    const int32 height = std::max(measured, kGWAlertMinimumMessageHeight);
    TQRRect frame;
    GetFrameRect(frame);
    // The frame changes by the difference from the part's present height: a part 40 high whose
    // text measures 64 moves the bottom edge down 24. Shorter text moves it up, but no further
    // than the minimum message height allows.
    frame.bottom += height - size.y;
    SetFrameRect(frame, true, true);
    fFitted = true;
}

bool TGWAlert::Accept()
{
    fResult = 0;
    return TGWDialogoidPart::Accept();
}

void TGWAlert::Cancel()
{
    fResult = 1;
    TGWDialogoidPart::Cancel();
}

bool TGWAlert::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type == kGWMsgActivated && sender) {
        const int32 id = int32(sender->GetHandlerID());
        // With caller buttons set, an ID outside the list goes to the base class and kind 2's own
        // third button is not considered. An ID of 0 never matches, and a duplicate ID answers its
        // first position.
        if (!fCallerIDs.empty()) {
            const auto found = std::find(fCallerIDs.begin(), fCallerIDs.end(), id);
            if (id != 0 && found != fCallerIDs.end()) {
                const int32 index = int32(found - fCallerIDs.begin());
                if (index == 0) {
                    Accept();
                } else {
                    Cancel();
                    // Written after Cancel, which stores 1: the third caller button would
                    // otherwise answer 1 instead of 2.
                    fResult = index;
                }
                return true;
            }
        } else if (fKind == 2 && id == int32(kGWAlertNoButtonID)) {
            Cancel();
            fResult = 2;
            return true;
        }
    }
    return TGWDialogoidPart::HandleMessage(type, sender, data);
}

void TGWAlert::PlaceOnOpen()
{
    // Fitted first, so that the base class places a frame of the final height. After SetMessage
    // this does nothing; otherwise the text loaded with the dialog is measured here.
    FitMessage();
    TGWDialogoidPart::PlaceOnOpen();
}

// ---- Functions ----------------------------------------------------------------------------------

void GWLoadAlert(TQRCountedPtr<TGWAlert>& out, int32 kind)
{
    out = nullptr;
    // An unknown kind borrows the dialog of kind 1.
    const int32 index = kind >= 0 && kind <= 3 ? kind : 1;
    TQRCountedPtr<TGWLeafPart> loaded;
    TGWPartRegistry::LoadPart(kGWTypeDialog, kGWAlertDialogIDs[index], &loaded, false);
    // The tree may come from a user's file at the head of the chain: its root and parts are
    // checked before use.
    auto* alert = dynamic_cast<TGWAlert*>(loaded.Get());
    if (!alert || !FindPartOf<TGWStaticTextPart>(*alert, kGWAlertMessageID) ||
        !FindPartOf<TGWImagePart>(*alert, kGWAlertSeverityID)) {
        // A rejected tree is closed or detached before the throw, so it does not stay behind; out
        // is already null by then.
        if (auto* window = dynamic_cast<TGWBaseWindow*>(loaded.Get()))
            window->Close();
        else if (loaded)
            loaded->Detach();
        ThrowBadAlert(__LINE__);
    }
    // Both arms give the kind as asked: 7 loads the dialog of kind 1 but the alert still holds 7.
    alert->SetKind(index == 1 ? kind : index);
    out = alert;
}

TQRFourCC GWAlertButtonID(int32 index) noexcept
{
    if (index == 0)
        return kGWOKButtonID;
    if (index == 1)
        return kGWCancelButtonID;
    // Extra buttons count up from the third: index 2 gets kGWAlertExtraButtonID itself, index 3
    // the next value.
    return TQRFourCC(uint32(kGWAlertExtraButtonID) + uint32(index - 2));
}

bool GWCanRunFrameworkAlerts() noexcept
{
    return GWGetLayerWindow() && GWGetCurrentApplication();
}

int32 GWRunShowAlert(const TQRString& text)
{
    return RunAlert(1, [&](TGWAlert& alert) { alert.SetMessage(text); });
}

int32 GWRunListAlert(int16 listID, int32 index, const TQRString& text)
{
    TQRHeapString message;
    if (Entry(listID, index, message)) {
        // Only the first marker takes the text.
        const int32 at = message.FindString(TQRHeapString("^0"), 0);
        // An entry without the marker is shown as it stands and the text is dropped. With "A", the
        // entry "^0 and ^0" becomes "A and ^0".
        if (at >= 0) {
            message.Delete(at, 2);
            message.Insert(text, at);
        }
    } else {
        message.Assign(text);
    }
    return RunAlert(1, [&](TGWAlert& alert) { alert.SetMessage(message); });
}

int32 GWRunErrorAlert(int16 listID, int32 index, const TQRString& text0, const TQRString& text1,
                      const TQRString& text2)
{
    TQRHeapString message;
    if (Entry(listID, index, message)) {
        const TQRString* const parameters[] = {&text0, &text1, &text2};
        Substitute(message, parameters);
    } else {
        // Without the entry the three texts are still shown, joined by spaces; empty ones leave
        // their spaces in.
        message.Assign(text0);
        message.AppendChar(' ');
        message.Append(text1);
        message.AppendChar(' ');
        message.Append(text2);
    }
    return RunAlert(1, [&](TGWAlert& alert) { alert.SetMessage(message); });
}

namespace {

int32 RunButtonsAlert(int32 kind, int32 severity, std::span<const TQRString* const> titles, const TQRString& message)
{
    return RunAlert(kind, [&](TGWAlert& alert) {
        alert.SetMessage(message);
        alert.SetSeverity(severity);
        // Without titles the dialog keeps its own buttons and fCallerIDs stays empty, so the
        // answers are 0 for accept, 1 for cancel and 2 for kind 2's third button.
        if (titles.empty())
            return;
        std::vector<int32> ids;
        for (size_t i = 0; i < titles.size(); ++i)
            ids.push_back(int32(GWAlertButtonID(int32(i))));
        alert.SetCallerButtons(titles, ids);
    });
}

} // namespace

int32 GWShowAlertButtons(int32 kind, int32 severity, std::span<const TQRString* const> titles, const TQRString& text,
                         std::span<const TQRString* const> parameters)
{
    // Substitution works in place, so it is done on a copy of the caller's text.
    TQRHeapString message(text);
    Substitute(message, parameters);
    return RunButtonsAlert(kind, severity, titles, message);
}

int32 GWListAlertButtonsOf(int32 kind, int32 severity, std::span<const TQRString* const> titles, int16 listID,
                           int32 index, std::span<const TQRString* const> parameters)
{
    TQRHeapString message;
    if (Entry(listID, index, message))
        Substitute(message, parameters);
    return RunButtonsAlert(kind, severity, titles, message);
}

int32 GWShowAlertSkippable(int32 kind, const TQRString& text, bool& skip)
{
    // Answers 0, the same as an accepted alert, without loading anything.
    if (skip)
        return 0;
    return WithAlert(kind, [&](TGWAlert& alert) {
        alert.SetMessage(text);
        int32 resultID = 0;
        // ShouldSkip stands in for RunModalDiscard here, hence WithAlert and not RunAlert.
        // resultID is dropped: the answer comes from the alert's GetResult.
        alert.ShouldSkip(resultID, skip);
    });
}

int32 GWShowEntryAlertSkippable(int32 kind, int16 listID, int32 index, bool& skip)
{
    // Without a layer window or application the list alert takes over, and skip has to be tested
    // here because GWShowAlertSkippable is not reached.
    if (!GWCanRunFrameworkAlerts())
        return skip ? 0 : GWListAlert(listID, index, TQRHeapString());
    TQRHeapString text;
    // The answer is ignored: a missing entry gives an alert with empty text.
    Entry(listID, index, text);
    return GWShowAlertSkippable(kind, text, skip);
}

void GWRegisterAlertParts()
{
    GWRegisterDialogoidParts();
    GWRegisterPart<TGWAlert>(kGWAlertClassName);
}
