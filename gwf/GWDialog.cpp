/*
 * Runs a window as a modal dialog and reports whether it was accepted. Two ids, read from the
 * stream, name the parts that accept and cancel. The keys do not end the run themselves: they send
 * an activation to the part with the matching id. HandleMessage sets fDone, the flag the modal
 * loop is given, when an activation arrives from a sender with one of those ids.
 */
#include "GWDialog.h"

#include "GWApplicationInterface.h"
#include "GWMessages.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRToken.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWDialog";

constexpr int16 kCharEnter = 3;
constexpr int16 kCharReturn = 13;
constexpr int16 kCharEscape = 27;
constexpr int16 kCharPeriod = '.';

} // namespace

void TGWDialog::Create(TQRCountedPtr<TGWDialog>& out)
{
    TGWDialog* dialog = new (std::nothrow) TGWDialog;
    if (!dialog)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(dialog);
}

const char* TGWDialog::GetClassName() const
{
    return "TGWDialog";
}

bool TGWDialog::RunModal()
{
    IGWApplication* application = GWGetCurrentApplication();
    if (!application)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    // The loop works with the address of fDone, and fAccepted is read after it, so a reference is
    // held until the method returns.
    TQRCountedPtr<TGWDialog> keep(this);
    ShowFrame(true, true);
    application->RunModalLoop(&fDone, static_cast<TQRPlatformWindow*>(GetPlatformWindow()));
    ShowFrame(false, false);
    return fAccepted;
}

bool TGWDialog::CanAccept()
{
    return true;
}

bool TGWDialog::CanClose()
{
    // Closing the window ends the run but leaves fAccepted alone, so RunModal does not report
    // acceptance for it. A refusal from CanAccept keeps the window open as well.
    const bool accepts = CanAccept();
    if (accepts)
        fDone = true;
    return accepts;
}

bool TGWDialog::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (type == kGWMsgActivated && sender) {
        const int32 id = int32(sender->GetHandlerID());
        // An id of 0 stands for no such part; without this test a sender with id 0 would match an
        // unset fOKID.
        if (fOKID != 0 && id == fOKID) {
            // A refused acceptance stops here: the flags stay as they are, the run goes on and the
            // base class does not see the message.
            if (!CanAccept())
                return false;
            fAccepted = true;
            fDone = true;
        } else if (fCancelID != 0 && id == fCancelID) {
            fDone = true;
        }
    }
    return TGWWindow::HandleMessage(type, sender, data);
}

void TGWDialog::ActivatePart(int32 id)
{
    if (id == 0)
        return;
    // The cast gives null when the id is not found or belongs to something other than a leaf part,
    // and then nothing is sent.
    TQRCountedPtr<TGWLeafPart> part(dynamic_cast<TGWLeafPart*>(FindPartByID(TQRFourCC(id))));
    if (part)
        part->HandleMessage(kGWMsgActivated, this, nullptr);
}

bool TGWDialog::HandleKeyDown(TQREvent& event)
{
    switch (event.charCode) {
    case kCharEnter:
    // The key is used up here even if no OK part is set, because ActivatePart just returns for an
    // id of 0.
    case kCharReturn: ActivatePart(fOKID); return false;
    case kCharEscape: ActivatePart(fCancelID); return false;
    default: return TGWWindow::HandleKeyDown(event);
    }
}

bool TGWDialog::HandleCommandKey(TQREvent& event)
{
    if (event.charCode != kCharPeriod)
        return TGWWindow::HandleCommandKey(event);
    ActivatePart(fCancelID);
    return false;
}

void TGWDialog::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (tag) {
    case kGWTagOKID:
        fOKID = TokenReadLong(stream);
        TokenCheckValue(stream);
        return;
    case kGWTagCancelID:
        fCancelID = TokenReadLong(stream);
        TokenCheckValue(stream);
        return;
    default: TGWWindow::ReadTag(tag, stream); return;
    }
}

void TGWDialog::WriteBody(TQRStream& stream)
{
    TGWWindow::WriteBody(stream);
    TokenWriteLong(stream, kGWTagOKID, fOKID);
    TokenWriteLong(stream, kGWTagCancelID, fCancelID);
}
