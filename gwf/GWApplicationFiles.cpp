// The application's file and window services: the file types offered per command, the open and
// save dialogs with the choice among matching types, the framework's windows it asks about and
// the screen-size change that rearranges them.
#include "GWApplication.h"

#include "GWFrameworkServices.h"
#include "GWMessages.h"
#include "QRException.h"
#include "QRFileTypeList.h"

namespace {

constexpr const char* kSource = "gwf/GWApplication";
constexpr int16 kDefaultOpenTypes = 1000;
constexpr TQRFourCC kAnyFileType = '****';

// What the open dialog's options callback carries to the application's hook.
struct TDialogHookData {
    TGWApplication* application;
    int32 command;
    bool final;
    bool wantFinal;
};

int32 ForwardDialogHook(int32 code, TQRFileTypeList* list, TQRFourCC type, void* userData)
{
    auto* data = static_cast<TDialogHookData*>(userData);
    return data->application->FileDialogHook(code, data->command, list, type, data->final, data->wantFinal);
}

} // namespace

void TGWApplication::GetOpenFileTypes(int32, TQRFileTypeList* list)
{
    if (!list)
        QRThrow(kQRErrInternal, kSource, 3470);
    QRLoadFileTypes(kDefaultOpenTypes, *list);
}

void TGWApplication::GetFileTypeFor(int32 command, TQRFileTypeList& list, TQRFourCC& type)
{
    type = GetDefaultFileType(command);
    GetOpenFileTypes(command, &list);
    if (type != kAnyFileType && !QRIsDialogFileType(type) && !list.FindByType(type))
        type = kAnyFileType;
}

void TGWApplication::SetDefaultFileType(int32 command, TQRFourCC type)
{
    fDefaultFileTypes.Set(command, type);
}

TQRFourCC TGWApplication::GetDefaultFileType(int32 command)
{
    return fDefaultFileTypes.Get(command);
}

void TGWApplication::NewFileObject(int32, TQRCountedPtr<TQRFileBase>& out)
{
    TQRCountedPtr<TQRFileBase> folder;
    GetLastOpenFolder(folder);
    QRNewFile(out);
    if (!out)
        QRThrow(kQRErrInternal, kSource, 3744);
    out->SetFrom(*folder.Get());
}

void TGWApplication::ShowOpenDialog(int32 command, TQRCountedPtr<TQRFileBase>& file, TQRFourCC& type,
                                    const TQRString& title)
{
    CloseSplash();
    type = kAnyFileType;
    file = nullptr;
    try {
        TQRFileTypeList list;
        TQRFourCC dialogType = kAnyFileType;
        GetFileTypeFor(command, list, dialogType);
        NewFileObject(command, file);
        TDialogHookData hook{this, command, false, false};
        TQRFileTypeList matching;
        bool chosen =
            QROpenFileDialogMatching(title, file.Get(), &list, dialogType, matching, ForwardDialogHook, &hook);
        if (chosen) {
            chosen = ChooseFileType(command, matching, type);
            // The hook asked to see the type that was chosen.
            if (chosen && hook.wantFinal) {
                hook.final = true;
                chosen = FileDialogHook(kQROptionsAccept, command, &list, type, true, hook.wantFinal) ==
                         kQROptionsAccepted;
            }
        }
        SetDefaultFileType(command, dialogType);
        if (!chosen) {
            file = nullptr;
            type = kAnyFileType;
        }
    } catch (...) {
        file = nullptr;
        throw;
    }
}

bool TGWApplication::SaveFileDialog(TQRFileBase* file, TQRFileTypeList* list, TQRFourCC& type,
                                    TQRFileDialogOptionsProc options, void* optionsData,
                                    TQRFileDialogConfirmProc confirm, void* confirmData)
{
    if (!QRSaveFileDialog(QREmptyString, TQRString255("Save file..."), file, list, type, options, optionsData,
                          confirm, confirmData))
        return false;
    if (file) {
        int32 own = kAnyFileType;
        if (type == kAnyFileType && file->GetFileType(own) == kQRNoError)
            type = own;
        SetLastSaveFolder(*file);
    }
    return true;
}

int32 TGWApplication::FileDialogHook(int32 code, int32, TQRFileTypeList*, TQRFourCC, bool final, bool& wantFinal)
{
    return GWFileDialogHook(code, final, wantFinal);
}

void TGWApplication::InvalidateWindows(bool all)
{
    GWFrameworkServices().InvalidateWindows(all);
}

void TGWApplication::GetFrontWindow(TQRCountedPtr<TGWLeafPart>& out, bool documentWindow)
{
    out = nullptr;
    TQRCountedPtr<TGWHandler> target(GetCurrentTarget());
    if (!target)
        target = this;
    int32 question = documentWindow ? kGWMsgFindTargetDocumentWindow : kGWMsgFindTargetWindow;
    if (!target->HandleOrPass(question, nullptr, &out))
        out = nullptr;
}

void TGWApplication::GetFirstWindow(TQRCountedPtr<TGWLeafPart>& out)
{
    GWFrameworkServices().GetFirstWindow(out);
}

void TGWApplication::ArrangeWindows(TQREvent& event)
{
    TQRRect oldRect, newRect;
    fScreenSize.Change(event.screenPoint.x, event.screenPoint.y, oldRect, newRect);
    GWFrameworkServices().ScreenResized(oldRect, newRect);
}

void TGWApplication::DocumentActivated()
{
    PostMenuBarCommand();
}
