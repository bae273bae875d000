// The commands of the framework itself. Their owner is the application, which performs them.
#pragma once

#include "GWCommand.h"
#include "QRCountedPtr.h"

class IGWApplication;
class IGWDocument;
class TQRFileBase;

// Performing one without a current application throws 0x80010005.
class TGWApplicationCommand : public TGWCommand {
public:
    explicit TGWApplicationCommand(int32 number);

protected:
    IGWApplication& Application();
};

// 1010 to 1019 and 1041: a new document of the kind the number gives, unmodified.
class TGWNewDocumentCommand final : public TGWApplicationCommand {
public:
    explicit TGWNewDocumentCommand(int32 number);
    void Do() override;
};

class TGWFileCommand : public TGWApplicationCommand {
public:
    TGWFileCommand(int32 number, TQRFileBase* file);

protected:
    TQRCountedPtr<TQRFileBase> fFile;
};

// 1020 to 1029: opens the file as a document (shown, or as a copy); with remember-folder the
// file's folder becomes the last folder opened from.
class TGWOpenFileCommand final : public TGWFileCommand {
public:
    TGWOpenFileCommand(int32 number, TQRFileBase* file, TQRFourCC fileType, bool rememberFolder, bool asCopy);
    void Do() override;

private:
    TQRFourCC fFileType;
    bool fRememberFolder;
    bool fAsCopy;
};

// 1031: closes the target document.
class TGWCloseCommand final : public TGWApplicationCommand {
public:
    TGWCloseCommand(int32 number, IGWDocument* target);
    void Do() override;

private:
    TQRCountedPtr<IGWDocument> fTarget;
};

// 1036: sets the quit flag and asks every document; a refusal or a failure clears the flag.
class TGWQuitCommand final : public TGWApplicationCommand {
public:
    TGWQuitCommand();
    void Do() override;
};

// 1001: the about box.
class TGWAboutCommand final : public TGWApplicationCommand {
public:
    TGWAboutCommand();
    void Do() override;
};

// 3101: rebuilds the menu bar; a queued one is replaced by the newer.
class TGWMenuBarCommand final : public TGWApplicationCommand {
public:
    TGWMenuBarCommand();
    void Do() override;
};

// 3100: updates every window; dropped when one is queued already.
class TGWUpdateWindowsCommand final : public TGWApplicationCommand {
public:
    TGWUpdateWindowsCommand();
    void Do() override;
};
