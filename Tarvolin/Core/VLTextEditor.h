// The plain text document: a text file beside the resource files, shown whole in one edit
// field of its window with a find field. The document is modified exactly while the text
// differs from what was last read or written.
#pragma once

#include "GWFileDocument.h"
#include "GWWindoidPart.h"
#include "QRString.h"

class TGWEditTextPart;

constexpr const char* kVLTextEditorWindowClassName = "TVLTextEditorWindow";
constexpr int16 kVLTextEditorWindowID = 12017;
// The text field, the find field and the find button.
constexpr TQRFourCC kVLPartText = 'RTxt';
constexpr TQRFourCC kVLPartFindText = 'FTxt';
constexpr TQRFourCC kVLPartFindButton = 'Find';
// The change the window counts when the text first differs from the loaded one.
constexpr int32 kVLCmdTextChanged = 23246;
// The change counted when the window closes with text that was never counted.
constexpr int32 kVLCmdTextUncounted = 1;

// The change count of a text against the text last loaded or written: one change when the
// text first differs from it, counted back (1101) once it is that text again, however many
// edits lie between.
class TVLTextChangeCount {
public:
    // The text is the loaded one; nothing is counted.
    void SetLoaded(const TQRString& text);
    const TQRHeapString& GetLoaded() const noexcept { return fLoaded; }
    // The text after an edit: the first difference counts the change, the loaded text again
    // counts it back.
    void Edited(const TQRString& text, int32 change, TGWHandler& counter);
    // A difference never counted is counted now (a window closing).
    void CountUncounted(const TQRString& text, int32 change, TGWHandler& counter);

private:
    TQRHeapString fLoaded;
    bool fCounted = false;
};

// The needle after the field's selection, case-sensitive, without wrapping: selected with the
// caret at its end when found; nothing otherwise, nor for an empty needle.
void VLFindInField(TGWEditTextPart& field, const TQRString& needle);

class TVLTextEditorWindow final : public TGWWindoidPart {
public:
    TVLTextEditorWindow();
    ~TVLTextEditorWindow() override;

    static void Create(TQRCountedPtr<TVLTextEditorWindow>& out);
    const char* GetClassName() const override;
    // The windoid's set-up, then the text and find fields (0x80010005 without either).
    void AfterRead(TQRStream& stream) override;
    void Detach() override;
    // A text that was never counted is counted before the document decides.
    bool CanClose() override;
    // The find button finds; the text field's edits are counted.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    // The text becomes the loaded text and the field's; no change is counted.
    void SetText(const TQRString& text);
    void GetText(TQRString& out) const;
    // The written text is the loaded one now.
    void TextWritten(const TQRString& text);
    // The find field's text after the selection, case-sensitive, without wrapping: selected
    // with the caret at its end when found; nothing otherwise, nor for an empty find text.
    void Find();

    TGWEditTextPart* GetTextField() const noexcept { return fText.Get(); }
    TGWEditTextPart* GetFindField() const noexcept { return fFind.Get(); }

private:
    TQRCountedPtr<TGWEditTextPart> fText;
    TQRCountedPtr<TGWEditTextPart> fFind;
    TVLTextChangeCount fCount;
};

// The window's class, creatable only while the text document loads its window, and the plain
// windoid under its name for every other load.
void VLRegisterTextEditorParts();

class TVLTextDocument final : public TGWFileDocument {
public:
    // The document of the file with its window from 'Wind' 12017; 0x80010005 when that makes
    // no window with both fields.
    static void New(TQRFileBase* file, TQRCountedPtr<TVLTextDocument>& out);

    void ShowWindows() override;
    void WindowClosed(TGWBaseWindow* window) override;
    // The file's bytes up to the first zero byte, in the native character set, into the
    // window; an alert tells when a zero byte cut the text. 0x80010005 without a file.
    void ReadFileItself(TQRFileBase& file, TQRFourCC type) override;
    // The window's text in the file character set, without a terminator. 0x80010005 without
    // a file.
    void WriteFileItself(TQRFileBase& file, TQRFourCC type) override;
    // The document reads and writes the file object itself, and the save chooser confirms
    // a name without the proper extension.
    bool HandlesFileItself(int32 mode, TQRFourCC type) override;
    bool ConfirmsSaveName(int32 code, const TQRString& name) override;
    // What was written is the loaded text now, so that the next edit counts again.
    void FileSaved(const TQRString& name) override;

    TVLTextEditorWindow* GetWindow() const noexcept { return fWindow.Get(); }

private:
    explicit TVLTextDocument(TQRFileBase* file);
    void LoadWindow();

    TQRCountedPtr<TVLTextEditorWindow> fWindow;
    // Always: text is converted between the file and the native character set.
    bool fConvertCharset = true;
    // The window's text as the last write took it.
    TQRHeapString fWritten;
};

// The text document as the application's factory makes it.
void VLNewTextDocument(TQRFileBase* file, TQRCountedPtr<TGWDocument>& out);
