// The textual editor and its codec: any resource's bytes as one text, up to the first zero byte (or
// all of them), without character-set conversion; written back as the text and one zero byte.
// Bytes after the first zero are not text and are not kept: binary data belongs in the hex
// editor.
#pragma once

#include "QRStream.h"
#include "QRString.h"
#include "QRTypes.h"
#include "VLEditor.h"
#include "VLTextEditor.h"

// Names the editor; no resource is stored under it.
constexpr TQRFourCC kVLTypeTextualEditor = 'TREd';

// Replaces the text by the bytes before the first zero.
void VLDecodeText(const uint8* data, int32 size, TQRHeapString& text);
void VLEncodeText(const TQRString& text, TQRBinaryStream& stream);

// ---- The textual editor ------------------------------------------------------------------------

constexpr const char* kVLTextualWindowClassName = "TVLTextualResourceEditorInterface";
constexpr int16 kVLTextualWindowID = 12010;
// The text and find fields are the text document's 'RTxt' and 'FTxt'; this is the revert button.
constexpr TQRFourCC kVLPartRevertText = 'Rvrt';

// The window counts its changes itself: once when the text first differs from the loaded one,
// back when it is that text again. It makes no commands.
class TVLTextualResourceEditorInterface final : public TVLEditorWindow {
public:
    TVLTextualResourceEditorInterface();
    ~TVLTextualResourceEditorInterface() override;
    static void Create(TQRCountedPtr<TVLTextualResourceEditorInterface>& out);

    const char* GetClassName() const override;
    // The windoid's set-up, then 'RTxt', 'FTxt' and 'Rvrt' (0x80010005 without one).
    void AfterRead(TQRStream& stream) override;
    void Detach() override;

    // The text up to the first zero byte becomes the loaded text and the field's.
    void SetResourceData(const uint8* data, int32 size) override;
    // The field's text and one zero byte; the text is the loaded one from now on.
    uint8* GetResourceData(int32& size) override;
    // A difference never counted is counted before the window closes.
    bool CanClose() override;
    // 'Find' finds, 'RTxt' edits are counted, 'Rvrt' puts the loaded text back.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // Straight to the editor: with no commands in the history, the take position would count
    // the step back (1101) as a change.
    void CountChange(int32 command) override;

    TGWEditTextPart* GetTextField() const noexcept { return fText.Get(); }
    TGWEditTextPart* GetFindField() const noexcept { return fFind.Get(); }
    const TQRHeapString& GetLoadedText() const noexcept { return fCount.GetLoaded(); }

private:
    TQRCountedPtr<TGWEditTextPart> fText;
    TQRCountedPtr<TGWEditTextPart> fFind;
    TQRCountedPtr<TGWLeafPart> fRevert;
    TVLTextChangeCount fCount;
};

class TVLTextualResourceEditor final : public TVLEditor {
public:
    TVLTextualResourceEditor(TVLDBResource& entry, const TQRString& title);
    TVLTextualResourceEditorInterface* GetTextualWindow() const noexcept
    {
        return static_cast<TVLTextualResourceEditorInterface*>(GetWindow());
    }

protected:
    // 'Wind' 12010 with the window's own class switched on, titled.
    void MakeWindow(TQRCountedPtr<TVLEditorWindow>& out) override;

private:
    TQRHeapString fTitle;
};

// Serves 'TREd', the editor the resource window opens any resource in on request; it makes no
// resources of its own.
class TVLTextualEditorDescriptor final : public TVLEditorDescriptor {
public:
    TVLTextualEditorDescriptor();
    uint8* NewResourceData(int32& size) override;
    // 0x80010002 without memory.
    void OpenEditor(TGWDocument* owner, TVLDBResource& entry, const TQRString& title,
                    TQRCountedPtr<TVLEditor>& out) override;
    bool CanCreate() override;
};

void VLRegisterTextualEditorParts();
