// Documents: the owners of the windows that show one piece of user data, with a change count
// that tells whether the data is modified. Open documents sit in one process-wide list; each
// puts its name into its windows' titles, turns the document commands into posted commands
// and asks the user before unsaved changes could be lost.
#pragma once

#include "GWApplicationInterface.h"
#include "GWCommand.h"
#include "GWOwner.h"
#include "QRString.h"

class TQRFileBase;

// The document commands.
constexpr int32 kGWCmdSave = 1030;
constexpr int32 kGWCmdSaveAs = 1032;
constexpr int32 kGWCmdSaveCopy = 1033;
constexpr int32 kGWCmdRevert = 1034;
// A document re-read from its file takes this kind.
constexpr int32 kGWKindReverted = 1020;

constexpr TQRFourCC kGWDocumentKind = 'DOC ';

// 'STR#' 10001, the framework's texts: the untitled name (with a <<<>>> span for the
// counter), the verbs of the save-changes question, and texts only passed to CheckFile.
constexpr int16 kGWFrameworkStrings = 10001;
constexpr int32 kGWStringUntitled = 8;
constexpr int32 kGWStringClosing = 9;
constexpr int32 kGWStringQuitting = 10;
constexpr int32 kGWStringCheckSave = 12;
constexpr int32 kGWStringCheckRevert = 13;
// 'STR#' 10006: the save-changes question's buttons Save, Don't Save and Cancel.
constexpr int16 kGWSaveButtonStrings = 10006;
// 'STR#' 12000 entry 1: the save-changes question (^0 the name, ^1 the verb, ^2 the program).
constexpr int16 kGWSaveQuestionStrings = 12000;
constexpr int32 kGWSaveQuestion = 1;
// The alert kind with a third button.
constexpr int32 kGWAlertThreeButtons = 2;

// AskSaveChanges answers.
constexpr int32 kGWSaveAnswerSave = 1;
constexpr int32 kGWSaveAnswerCancel = 2;
constexpr int32 kGWSaveAnswerDiscard = 3;

constexpr TQRInterfaceID kGWDocumentInterfaceID = {
    0x3f6c2d91, 0x58a4, 0x4b0e, {0x8d, 0x17, 0x62, 0xe9, 0x0b, 0xc4, 0x3a, 0x55}};

class TGWDocument : public TGWOwner, public IGWDocument {
public:
    // The current owner becomes the parent.
    TGWDocument();
    ~TGWDocument() override;

    // ---- The document interface; counting is the handler's -----------------------------------
    // kGWDocumentInterfaceID answers the document interface; others go to the handler.
    int32 QueryInterface(const TQRInterfaceID& id, void** out) override;
    int32 AddRef() override;
    int32 Release() override;
    void GetName(TQRString& out) override;
    // Also into the title of every window.
    void SetName(const TQRString& name) override;
    int32 GetChangeCount() override;
    // The menus are brought up to date when the document turns modified or clean.
    void SetChangeCount(int32 count) override;
    bool IsTemporary() override;
    void SetTemporary(bool temporary) override;
    // Once: CloseAllWindows, then out of the open-document list.
    void Close() override;

    // ---- Document operations -----------------------------------------------------------------
    virtual TQRFourCC GetKind();
    // True puts the opened file into the recent files with the type; false here.
    virtual bool GetRecentFileType(int32 kind, TQRFourCC& type);
    // Hooks: before a revert reads the content again, the windows, reading the content.
    virtual void BeforeRevert();
    virtual bool IsForFile(TQRFileBase& file);
    virtual void MakeWindows();
    virtual void ShowWindows();
    // The reactivation alert when its flag is on, then every shown window to the front.
    virtual void Reactivate(int32 command, TQRFileBase* file);
    // 1 save, 2 cancel, 3 discard. Without its button labels the question still asks, with
    // built-in ones; an answer it does not know cancels.
    virtual int32 AskSaveChanges();
    virtual void OpenFile(int32 kind, bool asCopy);
    // Opens every window whose description asks to be visible when loaded.
    virtual void OpenInitialWindows();
    // 'STR#' 10001 entry 8 with its <<<>>> span replaced by the untitled counter, which then
    // advances; without a span the counter stays.
    virtual void MakeUntitledName(TQRString& out);
    // Hook: the file document saves here.
    virtual void DoFileCommand(int32 command);
    // 0x80017538 unless the document is this one.
    virtual void CheckDocument(int32 unused, TGWDocument* document);
    // Once: every window closes, then the document leaves the handler chain.
    virtual void CloseAllWindows();
    virtual void Revert();
    virtual void MarkUnmodified();
    // The name as a new last item of the menu, its index kept in the first window; a
    // document without windows adds none.
    virtual void AddToWindowMenu(int16 menuID);
    virtual void RegisterOpenDocument();
    virtual void UnregisterOpenDocument();

    // ---- Handler and owner -------------------------------------------------------------------
    // 1030, 1032 and 1033 post a save command, 1034 a revert command.
    bool DoCommand(int32 command) override;
    // 1032 and 1033 always, 1030 and 1034 when modified.
    void SetupMenus() override;
    // 1101 counts back (never below 0), anything else forward; the parent hears the number
    // when the document turns modified, or clean again by an undo.
    void CountChange(int32 command) override;
    // The window takes the name into its title and the document as its next handler.
    void AddWindow(TGWBaseWindow* window) override;
    // True when clean, discarded, or saved clean; false otherwise.
    bool CanClose() override;
    // A window of the document that closes it ('CDoc') posts the close command.
    void WindowClosed(TGWBaseWindow* window) override;

    int32 GetDocumentKind() const noexcept { return fKind; }
    void SetDocumentKind(int32 kind) noexcept { fKind = kind; }
    TGWOwner* GetParentOwner() const noexcept { return fParent.Get(); }
    const TQRString255& GetNameText() const noexcept { return fName; }
    void SetReactivationAlert(bool on) noexcept { fReactivationAlert = on; }
    bool IsRegistered() const noexcept;

    // The first open document, in list order, that is for the file; the holder is emptied
    // first and stays empty when none is.
    static void FindOpenDocument(TQRFileBase& file, TQRCountedPtr<TGWDocument>& out);

protected:
    void SetTemporaryFlag(bool temporary) noexcept { fTemporary = temporary; }

private:
    int32 fKind = 0;
    TQRCountedPtr<TGWOwner> fParent;
    TQRString255 fName;
    int32 fChangeCount = 0;
    bool fReactivationAlert = false;
    bool fWindowsClosed = false;
    bool fClosed = false;
    bool fTemporary = false;
};

// 1030, 1032 and 1033: the document's DoFileCommand. Not undoable.
class TGWSaveCommand final : public TGWCommand {
public:
    TGWSaveCommand(int32 number, TGWDocument* document);
    void Do() override;

private:
    TQRCountedPtr<TGWDocument> fDocument;
};

// 1034: asks with 'STR#' 10005 entry 7; the first button reverts. Not undoable.
class TGWRevertCommand final : public TGWCommand {
public:
    explicit TGWRevertCommand(TGWDocument* document);
    void Do() override;

private:
    TQRCountedPtr<TGWDocument> fDocument;
};

uint32 GWCountOpenDocuments() noexcept;
TGWDocument* GWGetOpenDocumentAt(uint32 index) noexcept;
// Empties the open-document list (application shut-down).
void GWReleaseOpenDocuments() noexcept;

// The title placeholder (found as GWFindTitlePlaceholder finds it) replaced by the replacement;
// false (and the text unchanged) without one, also for an empty text.
bool GWReplaceTitlePlaceholder(TQRString& text, const TQRString& replacement);
// The window's title: its base title with the span replaced by the name; a base title
// without one stays as it is.
void GWSetWindowTitleName(TGWBaseWindow& window, const TQRString& name);
