// The dialogoid: a dialog drawn as a windoid of the dialog layer and run modally in a nested
// event loop. It builds its own bar of text buttons (the standard OK and Cancel, or buttons
// listed with their ids), takes Return, Enter, Escape and Control-'.' for its OK and cancel
// buttons, can add a don't-show-again row, and tells its caller which button ended the run.
#pragma once

#include "GWWindoidPart.h"
#include "QRArray.h"
#include "QRString.h"

#include <vector>

class TGWButtonBarAdornment;

constexpr const char* kGWDialogoidPartClassName = "TGWDialogoidPart";
constexpr TQRFourCC kGWTagDialogoidPart = 'DdPt';

// The standard buttons' ids and titles ('STR#' 10004: OK, Cancel).
constexpr TQRFourCC kGWOKButtonID = 'OkBt';
constexpr TQRFourCC kGWCancelButtonID = 'CaBt';
constexpr int16 kGWDefaultButtonStrings = 10004;
// The don't-show-again row and its check box.
constexpr int16 kGWSkipRowID = 10011;
constexpr TQRFourCC kGWSkipBoxID = 'skip';

// What callers ask of a modal dialog.
class IGWModalDialog {
public:
    // With skip set: 'OkBt' as the result and true, nothing shown. Otherwise run with the
    // don't-show-again row; skip takes the row's box when there is one.
    virtual bool ShouldSkip(int32& resultID, bool& skip) = 0;
    // Shown, run until a button, a key or the close box ends it; answers whether it was
    // accepted, the ending button's id in resultID.
    virtual bool RunModal(int32& resultID) = 0;
    virtual bool RunModalDiscard() = 0;
    // Closed once; a dialog closed through its close box is not closed again.
    virtual void CloseDialog() = 0;
    virtual IGWWindowClient* GetWindowClient() = 0;

protected:
    ~IGWModalDialog() = default;
};

class TGWDialogoidPart : public TGWWindoidPart, public IGWModalDialog {
public:
    TGWDialogoidPart();
    explicit TGWDialogoidPart(const TQRWindowInfo& info);
    ~TGWDialogoidPart() override;

    // 0x80010002 without memory.
    static void Create(TQRCountedPtr<TGWDialogoidPart>& out);
    static void CreateFromRecord(const TQRWindowInfo& info, TQRCountedPtr<TGWDialogoidPart>& out);

    const char* GetClassName() const override;

    // ---- Buttons ----------------------------------------------------------------------------
    // The ids cleared, the lists taken, the bar rebuilt with one button per title at once.
    virtual void SetButtons(const std::vector<TQRString255>& titles, const std::vector<int32>& ids);
    // Turning it off while it was on empties the bar.
    void SetUseDefault(bool useDefault);
    bool UsesDefault() const noexcept { return fUseDefault; }
    // The standard pair (when 'STR#' 10004 has its first entry) or the listed buttons, once.
    void EnsureButtons();
    bool AreButtonsBuilt() const noexcept { return fButtonsBuilt; }
    TGWButtonBarAdornment* GetButtonBar() const noexcept { return fButtonBar.Get(); }
    int32 GetOKID() const noexcept { return fOKID; }
    int32 GetCancelID() const noexcept { return fCancelID; }
    const std::vector<TQRString255>& GetButtonTitles() const noexcept { return fButtonTitles; }
    const std::vector<int32>& GetButtonIDs() const noexcept { return fButtonIDs; }
    // The ids the part stream writes: as read while the standard buttons stand.
    int32 GetWrittenOKID() const noexcept { return fButtonsBuilt && fUseDefault ? fStoredOKID : fOKID; }
    int32 GetWrittenCancelID() const noexcept { return fButtonsBuilt && fUseDefault ? fStoredCancelID : fCancelID; }
    // Both as used and as written.
    void SetButtonIDs(int32 okID, int32 cancelID) noexcept
    {
        fOKID = okID;
        fCancelID = cancelID;
        fStoredOKID = okID;
        fStoredCancelID = cancelID;
    }
    void SetSkipRowWanted(bool wanted) noexcept { fSkipRowWanted = wanted; }

    // ---- Ending the run -----------------------------------------------------------------------
    // False keeps the dialogoid running.
    virtual bool CanAccept();
    // Answers whether it accepted.
    virtual bool Accept();
    virtual void Cancel();
    virtual void Dismiss(int32 id);
    bool IsDone() const noexcept { return fDone; }
    bool IsAccepted() const noexcept { return fAccepted; }
    bool IsClosed() const noexcept { return fClosed; }
    int32 GetResultID() const noexcept { return fResultID; }
    void SetResultID(int32 id) noexcept { fResultID = id; }

    // ---- Modal dialog -------------------------------------------------------------------------
    bool ShouldSkip(int32& resultID, bool& skip) override;
    // The layer window's modal part, the target and the menus come back also when an exception
    // leaves the loop.
    bool RunModal(int32& resultID) override;
    bool RunModalDiscard() override;
    void CloseDialog() override;
    IGWWindowClient* GetWindowClient() override { return this; }

    // ---- Windoid -----------------------------------------------------------------------------
    // Activation remembers the target it took over, once.
    void SetActive(bool active) override;
    // Swallows clicks outside it.
    void HitTest(int32& result, const TQRPoint& point, uint32 modifiers) override;
    void AfterRead(TQRStream& stream) override;
    // The close box ends the run, not accepted.
    bool CanClose() override;
    // The windoid's, then the button bar.
    void GetFrameParts(std::vector<TGWLeafPart*>& out) override;
    // The windoid's; in the dialog layer the bar goes back to the bottom of the frame.
    void LayoutFrameParts() override;
    // 5 from the OK, cancel or a listed button ends the run.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void Detach() override;
    // Return, Enter and Escape; Control-'.'. These are never passed on.
    bool HandleKeyDown(TQREvent& event) override;
    bool HandleCommandKey(TQREvent& event) override;
    // The application's menu update, not the handler chain's.
    void SetupMenus() override;

    // ---- Part stream --------------------------------------------------------------------------
    // The windoid's tags, then 'OkID', 'CnID', 'UDft', 'SkpD', and 'BtnS' and 'BtnI' per button.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagDialogoidPart; }

private:
    void ConstructDialogoid();
    void RebuildButtonBar();
    // The bar as a frame part, above the shadow when there is one.
    void InsertButtonBar();
    void AddSkipRow();
    // Message 5 to the part of the id, the dialogoid as the sender.
    void ActivatePart(int32 id);
    // Steps after the loop: hidden, the target back, the outer modal part back, menus dirty.
    void EndModalState(TGWLeafPart* previousModal);

    int32 fOKID = 0;
    int32 fCancelID = 0;
    // The ids as read, written back unchanged by the standard buttons.
    int32 fStoredOKID = 0;
    int32 fStoredCancelID = 0;
    std::vector<TQRString255> fButtonTitles;
    std::vector<int32> fButtonIDs;
    bool fUseDefault = true;
    bool fSkipRowWanted = false;
    bool fDone = false;
    bool fAccepted = false;
    bool fClosed = false;
    bool fButtonsBuilt = false;
    int32 fResultID = 0;
    TQRCountedPtr<TGWHandler> fSavedTarget;
    TQRCountedPtr<TGWButtonBarAdornment> fButtonBar;
    TQRCountedPtr<TGWLeafPart> fSkipRow;
};

// "TGWDialogoidPart".
void GWRegisterDialogoidParts();
