// A modal dialog in a platform window of its own: run in a nested event loop until its OK or
// cancel part is activated or it is closed, answering whether it was accepted.
#pragma once

#include "GWWindow.h"

constexpr TQRFourCC kGWTagDialogBlock = 'Dlog';
constexpr TQRFourCC kGWTagOKID = 'OkID';
constexpr TQRFourCC kGWTagCancelID = 'CnID';

class TGWDialog : public TGWWindow {
public:
    TGWDialog() = default;
    // A dialog with the default record; 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWDialog>& out);

    const char* GetClassName() const override;

    bool IsAccepted() const noexcept { return fAccepted; }
    void SetAccepted(bool accepted) noexcept { fAccepted = accepted; }
    bool IsDone() const noexcept { return fDone; }
    void SetDone(bool done) noexcept { fDone = done; }
    int32 GetOKID() const noexcept { return fOKID; }
    int32 GetCancelID() const noexcept { return fCancelID; }
    void SetPartIDs(int32 okID, int32 cancelID) noexcept
    {
        fOKID = okID;
        fCancelID = cancelID;
    }
    // Shown and activated, the application's event loop nested until done, hidden; answers
    // whether it was accepted. 0x80010005 without an application.
    virtual bool RunModal();
    // False keeps the OK part (and the close box) from ending the dialog.
    virtual bool CanAccept();

    // The close box: done when it may be accepted.
    bool CanClose() override;
    // 5 from the OK part accepts (when CanAccept), from the cancel part ends.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // Enter and Return activate the OK part, Escape the cancel part; those keys answer false.
    bool HandleKeyDown(TQREvent& event) override;
    // Control-'.' activates the cancel part.
    bool HandleCommandKey(TQREvent& event) override;

    TQRFourCC GetTag() const override { return kGWTagDialogBlock; }
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The window's body, then both ids, always.
    void WriteBody(TQRStream& stream) override;

private:
    // Message 5 to the part of the id, the dialog as the sender; nothing for 0 or no part.
    void ActivatePart(int32 id);

    int32 fOKID = 0;
    int32 fCancelID = 0;
    bool fDone = false;
    bool fAccepted = false;
};
