// The hex editor: the default editor, for every resource whose type has no editor of its own. Its
// window shows the bytes twice, in a hex and a character display part over one buffer, with the
// selection written out as numbers; both parts edit, and one history undoes the edits of both.
#pragma once

#include "GWCommandHandler.h"
#include "QRString.h"
#include "VLBinaryDisplayPart.h"
#include "VLEditor.h"

class TGWStaticTextPart;

constexpr const char* kVLHexWindowClassName = "TVLHexWindow";
constexpr int16 kVLHexWindowID = 12008;
constexpr TQRFourCC kVLPartHexDisplay = 'HexD';
constexpr TQRFourCC kVLPartTextDisplay = 'AscD';
constexpr TQRFourCC kVLPartSelectionText = 'SelT';
// The change an edit of the bytes counts.
constexpr int32 kVLCmdHexEdited = 23231;

// The twin takes the sender's selection, its typing run ended, without telling anyone: after
// an edit, an undo or a selection change in either part, so that the twin's offsets never lie
// past the buffer's length and its next edit opens a step of its own.
void VLSyncBinaryTwin(TVLBinaryDisplayPart& sender, TVLBinaryDisplayPart& twin);
// The selection text: start and end in decimal, "12, 12" for a caret at 12.
void VLFormatSelectionText(uint32 start, uint32 end, TQRString& out);

class TVLHexWindow final : public TVLEditorWindow {
public:
    TVLHexWindow();
    ~TVLHexWindow() override;
    static void Create(TQRCountedPtr<TVLHexWindow>& out);

    const char* GetClassName() const override;
    // The windoid's set-up, then 'HexD' in hex, 'AscD' in characters, both on the window's
    // buffer and history, and 'SelT'; 0x80010005 without any of them.
    void AfterRead(TQRStream& stream) override;
    // The parts let go of the buffer and the history, which lets go of its steps.
    void Detach() override;

    // A copy of the bytes becomes the buffer, shown by both parts from [0, 0].
    void SetResourceData(const uint8* data, int32 size) override;
    // A copy of the buffer (a block even for no bytes); the window's own history is cleared,
    // the edits stay undoable.
    uint8* GetResourceData(int32& size) override;
    // The parts' shared history too.
    void ClearHistories() override;

    // 23261 and 23262 count the change and bring the twin in step; 23263 as well, after the
    // windoid's handling.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    const TVLByteBuffer& GetBuffer() const noexcept { return fBuffer; }
    TVLBinaryDisplayPart* GetHexPart() const noexcept { return fHex.Get(); }
    TVLBinaryDisplayPart* GetTextPart() const noexcept { return fText.Get(); }
    TGWStaticTextPart* GetSelectionText() const noexcept { return fSelection.Get(); }
    TGWCommandHandler& GetPartsHistory() noexcept { return *fHistory.Get(); }

protected:
    // The parts' shared history: its steps are the ones counted against the take.
    const TGWCommandHandler& GetEditHistory() override;

private:
    // The display part that sent the message, or null.
    TVLBinaryDisplayPart* DisplayOf(IGWHandler* sender) const noexcept;
    void Synchronize(TVLBinaryDisplayPart& sender);

    TVLByteBuffer fBuffer;
    TQRCountedPtr<TGWCommandHandler> fHistory;
    TQRCountedPtr<TVLBinaryDisplayPart> fHex;
    TQRCountedPtr<TVLBinaryDisplayPart> fText;
    TQRCountedPtr<TGWStaticTextPart> fSelection;
};

class TVLHexEditor final : public TVLEditor {
public:
    TVLHexEditor(TVLDBResource& entry, const TQRString& title);
    TVLHexWindow* GetHexWindow() const noexcept { return static_cast<TVLHexWindow*>(GetWindow()); }

protected:
    // 'Wind' 12008 with the window's own class switched on, titled.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
};

// The registry's default: two zero bytes for a new resource, never offered for creating one.
class TVLHexEditorDescriptor final : public TVLEditorDescriptor {
public:
    TVLHexEditorDescriptor();
    uint8* NewResourceData(int32& size) override;
    // 0x80010002 without memory.
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
    bool CanCreate() override;
};

// The window's class, creatable only while its editor loads the window, and the plain windoid
// under its name for every other load.
void VLRegisterHexEditorParts();
