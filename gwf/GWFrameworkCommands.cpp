/*
 * Commands that carry out application-wide actions such as opening, closing and quitting. Each one
 * is built with the current application's handler as its target, and its Do looks the application
 * up again and passes the work on through IGWApplication, or for closing straight to the document.
 * The constructors set the menu and coalescing fields that the base command carries.
 */
#include "GWFrameworkCommands.h"

#include "GWApplicationInterface.h"
#include "GWCommandHandler.h"
#include "QRException.h"
#include "QRFile.h"
#include "QRString.h"

namespace {

TGWCommandHandler* ApplicationHandler()
{
    // Without a current application the command is built with a null handler.
    IGWApplication* application = GWGetCurrentApplication();
    return application ? application->GetApplicationHandler() : nullptr;
}

} // namespace

TGWApplicationCommand::TGWApplicationCommand(int32 number)
    : TGWCommand(number, ApplicationHandler(), false, false, nullptr)
{
}

IGWApplication& TGWApplicationCommand::Application()
{
    IGWApplication* application = GWGetCurrentApplication();
    QR_CHECK(application);
    return *application;
}

TGWNewDocumentCommand::TGWNewDocumentCommand(int32 number) : TGWApplicationCommand(number)
{
    changesMenus = 1;
}

void TGWNewDocumentCommand::Do()
{
    TQRCountedPtr<IGWDocument> document;
    Application().NewDocument(document, number);
    // Whatever NewDocument did while filling the document, it starts with a change count of zero.
    if (document)
        document->SetChangeCount(0);
}

TGWFileCommand::TGWFileCommand(int32 number, TQRFileBase* file) : TGWApplicationCommand(number), fFile(file) {}

TGWOpenFileCommand::TGWOpenFileCommand(int32 number, TQRFileBase* file, TQRFourCC fileType, bool rememberFolder,
                                       bool asCopy)
    : TGWFileCommand(number, file), fFileType(fileType), fRememberFolder(rememberFolder), fAsCopy(asCopy)
{
    changesMenus = 1;
}

void TGWOpenFileCommand::Do()
{
    IGWApplication& application = Application();
    TQRCountedPtr<IGWDocument> document;
    application.OpenDocument(document, number, fFile.Get(), fFileType, true, fAsCopy);
    // The opened document is not tested here, so the folder is remembered even when OpenDocument
    // hands none back. An exception from it skips this step.
    if (!fRememberFolder || !fFile)
        return;
    TQRHeapString path;
    fFile->GetFolderPath(path);
    TQRCountedPtr<TQRFileBase> folder;
    QRNewFile(folder);
    // The last folder is replaced only if the path is accepted as a folder; otherwise the earlier
    // one stays.
    if (folder->SetFullPath(path, true) == kQRNoError)
        application.SetLastOpenFolder(*folder.Get());
}

TGWCloseCommand::TGWCloseCommand(int32 number, IGWDocument* target) : TGWApplicationCommand(number), fTarget(target)
{
    changesMenus = 1;
}

void TGWCloseCommand::Do()
{
    if (fTarget)
        fTarget->Close();
}

TGWQuitCommand::TGWQuitCommand() : TGWApplicationCommand(kGWCmdQuit) {}

void TGWQuitCommand::Do()
{
    IGWApplication& application = Application();
    // The flag goes up before Quit so that code running inside it can see that the application is
    // quitting. It must come down again both when Quit refuses and when it throws, or the
    // application would run on marked as quitting.
    application.SetQuitFlag(true);
    bool quits = false;
    try {
        quits = application.Quit();
    } catch (...) {
        application.SetQuitFlag(false);
        throw;
    }
    if (!quits)
        application.SetQuitFlag(false);
}

TGWAboutCommand::TGWAboutCommand() : TGWApplicationCommand(kGWCmdAbout) {}

void TGWAboutCommand::Do()
{
    Application().LoadDialog();
}

TGWMenuBarCommand::TGWMenuBarCommand() : TGWApplicationCommand(kGWCmdMenuBar)
{
    changesMenus = 1;
    coalesce = 4;
}

void TGWMenuBarCommand::Do()
{
    Application().MakeMenuBarWindoid();
}

TGWUpdateWindowsCommand::TGWUpdateWindowsCommand() : TGWApplicationCommand(kGWCmdUpdateWindows)
{
    coalesce = 1;
}

void TGWUpdateWindowsCommand::Do()
{
    Application().UpdateAllWindows();
}
