// The program of the text field's desktop smoke test: one framework window with one text field
// that has the keyboard, run by the application's event loop on the back end TARVOLIN_PLATFORM
// names (SDL when unset). A file is made once the window is shown; whenever the field's text
// changes its bytes are written in hex ("FIELD 61 E9"); Escape, which the field passes on, ends
// the run and writes them once more ("TEXT 61 E9").
//
// Argument: the path of the file to make when ready.
#include "GWApplication.h"
#include "GWCommandHandler.h"
#include "GWEditTextPart.h"
#include "GWFrameworkServices.h"
#include "GWWindow.h"
#include "QRFile.h"
#include "QRFontList.h"
#include "QRFontSpec.h"
#include "QRFrameWindow.h"
#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRRunLoop.h"
#include "QRShimBackEnd.h"
#include "QRShimMessages.h"
#include "QRShimWindow.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uintptr_t kLoopTimer = 77;

bool gDone = false;
TGWEditTextPart* gField = nullptr;
std::string gShown;

// The field's bytes in hex after the word.
void PrintText(const char* word)
{
    std::printf("%s", word);
    const TQRString& text = gField->GetText();
    for (int32 i = 0; i < text.GetByteLength(); ++i)
        std::printf(" %02X", uint8(text.Buffer()[i]));
    std::printf("\n");
    std::fflush(stdout);
}

// The application's handling, then the field's text when it changed.
void OnEvent(TQRMessage* message, void* application)
{
    TGWApplication::EventCallback(message, application);
    const TQRString& text = gField->GetText();
    std::string now(text.Buffer(), size_t(text.GetByteLength()));
    if (now != gShown) {
        gShown = now;
        PrintText("FIELD");
    }
}

// The top of the window's chain: Escape ends the run.
class TTop final : public TGWCommandHandler {
public:
    bool HandleKeyDown(TQREvent& event) override
    {
        if (event.charCode == 27)
            gDone = true;
        return true;
    }
};

// The one window's events: clicks hit-tested in its tree, updates drawn.
class TServices final : public TGWFrameworkServices {
public:
    explicit TServices(TGWWindow& window) : fWindow(window) { GWSetFrameworkServices(this); }
    ~TServices() override { GWSetFrameworkServices(nullptr); }

    bool HandleWindowEvent(TQREvent& event) override
    {
        if (!HasFrameworkWindow(event.target))
            return false;
        if (event.number == kQREventMouseDown) {
            TQRPoint local = event.screenPoint;
            fWindow.ScreenToLocalPoint(local);
            int32 result = kGWClickNotTaken;
            fWindow.HitTest(result, local, GWPackModifiers(event.modifiers, event.clickCount));
        } else if (event.number == kQREventUpdate) {
            fWindow.DrawPending();
        }
        return true;
    }
    bool HasFrameworkWindow(TQRPlatformWindow* window) override
    {
        return window && static_cast<TQRPlatformWindowBase*>(window) == fWindow.GetPlatformWindow();
    }
    void UpdateAllWindows() override { fWindow.DrawPending(); }

private:
    TGWWindow& fWindow;
};

} // namespace

int main(int argc, char** argv)
{
    const char* readyPath = argc > 1 ? argv[1] : nullptr;
    if (!QRShim::QRShimStartFromEnvironment())
        return 1;
    QRRegisterWindowClasses();
    TQRPtrArray<TQRFont> fonts;
    fonts.SetGrowByPercent();
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetPath(TQRHeapString(kFontPath), false);
    QRAddFontFile(*file.Get(), fonts);
    if (fonts.GetCount() > 0)
        QRSetStandardFontFamily(0, *fonts[0].Get());
    int32 status = 0;
    {
        TQRCountedPtr<TGWApplication> application;
        application.Adopt(new TGWApplication);
        TQRWindowInfo info;
        info.windowType = kQRWindowKindDialog;
        info.bounds = {100, 100, 500, 260};
        info.title.AssignCString("EditSmoke");
        TQRCountedPtr<TGWWindow> window;
        window.Adopt(new TGWWindow(info));
        TQRCountedPtr<TTop> top;
        top.Adopt(new TTop);
        window->SetNextHandler(top.Get());
        TQRCountedPtr<TGWEditTextPart> field;
        TGWEditTextPart::New(field);
        field->SetBounds({20, 20, 380, 44}, false, false);
        window->AddChild(field.Get());
        gField = field.Get();
        TServices services(*window.Get());
        window->GetPlatformWindow()->Show(true, true);
        SetCurrentTarget(field.Get());
        if (readyPath)
            if (std::FILE* ready = std::fopen(readyPath, "w"))
                std::fclose(ready);
        const QRShim::HWND handle = window->GetNativeWindowHandle();
        QRShim::SetTimer(handle, kLoopTimer, 16);
        QRRunEventLoop(OnEvent, application.Get(), &gDone, nullptr);
        QRShim::KillTimer(handle, kLoopTimer);
        PrintText("TEXT");
        gField = nullptr;
        SetCurrentTarget(nullptr);
        window->Detach();
        status = gDone ? 0 : 1;
    }
    fonts.ReleaseAll();
    QRShim::QRShimShutdown();
    return status;
}
