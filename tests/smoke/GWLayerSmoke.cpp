// The program of the layer window's desktop smoke test: the shim on the back end
// TARVOLIN_PLATFORM names (SDL when unset), the full-screen frame over the screens, the layer
// window on its client with the desktop of the data file, and one document windoid whose
// content is one colour. Its place is written to standard output ("WINDOID l t r b", screen
// coordinates); a file is made once the first drawing is on the screen, and typing q ends it
// with status 0.
//
// Arguments: the data file, the path of the file to make when ready.
#include "GWDesktopWindow.h"
#include "GWFrameworkServices.h"
#include "GWPartRegistry.h"
#include "GWSolidColorPart.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "QRFile.h"
#include "QRFrameWindow.h"
#include "QRPlatformEvent.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRRunLoop.h"
#include "QRScreenList.h"
#include "QRShimBackEnd.h"

#include <cstdio>
#include <memory>

namespace {

constexpr TQRRGB48 kWindoidColour = {0x2020, 0x6060, 0xC0C0};
// Layer-window coordinates of the windoid, inside the desktop.
constexpr TQRRect kWindoidBounds = {200, 150, 600, 450};

bool gDone = false;

void OnEvent(TQRMessage* message, void*)
{
    if (!message || message->messageClass != kQRMessageClassEvent)
        return;
    TQREvent& event = *static_cast<TQREvent*>(message);
    if (event.number == kQREventKeyDown && (event.charCode == 'q' || event.charCode == 'Q')) {
        gDone = true;
        return;
    }
    try {
        GWFrameworkServices().HandleWindowEvent(event);
        GWFrameworkServices().UpdateAllWindows();
    } catch (const TQRException& e) {
        std::fprintf(stderr, "event %d: %x\n", int(event.number), unsigned(e.GetCode()));
    }
}

// The windoid of the colour at its place in the document layer, in front.
void AddWindoid(TGWDesktopWindow& layer, TQRCountedPtr<TGWWindoidPart>& out)
{
    out.Adopt(new TGWWindoidPart(kGWLayerDocument));
    layer.AddToLayer(kGWLayerDocument, out.Get());
    out->SetBounds(kWindoidBounds, true, false);
    TQRCountedPtr<TGWSolidColorPart> fill;
    TGWSolidColorPart::Create(fill);
    fill->SetColor({kWindoidColour, 0});
    fill->SetBounds({0, 0, kWindoidBounds.Width(), kWindoidBounds.Height()}, false, false);
    out->AddChild(fill.Get());
    out->Show(true, true);
    // Where its first showing placed it.
    TQRRect onScreen;
    out->GetBoundsInRoot(onScreen);
    layer.LocalToScreenRect(onScreen);
    std::printf("WINDOID %d %d %d %d\n", int(onScreen.left), int(onScreen.top), int(onScreen.right),
                int(onScreen.bottom));
    std::fflush(stdout);
}

int Run(const char* dataPath, const char* readyPath)
{
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    if (file->SetFullPath(TQRHeapString(dataPath), false) != kQRNoError)
        return 2;
    TQRResourceFile data(file.Get(), false, false);
    if (!data.IsOnChain()) {
        std::fprintf(stderr, "cannot open %s\n", dataPath);
        return 2;
    }
    RegisterFrameworkParts();
    QRRegisterWindowClasses();
    QREnumerateScreens();
    std::unique_ptr<TQRPlatformWindow> client(QRCreateFrameWindow(TQRHeapString("Layer smoke"), true));
    if (!client) {
        std::fprintf(stderr, "no frame\n");
        return 2;
    }
    int status = 0;
    try {
        TQRCountedPtr<TGWDesktopWindow> layer;
        GWCreateLayerWindow(client.get(), kGWBackgroundGradient | kGWBackgroundPictures | kGWBackgroundDimModal,
                            layer);
        TQRCountedPtr<TGWWindoidPart> windoid;
        AddWindoid(*layer.Get(), windoid);
        layer->DrawPending();
        if (FILE* ready = std::fopen(readyPath, "w"))
            std::fclose(ready);
        QRRunEventLoop(OnEvent, nullptr, &gDone, nullptr);
        windoid->RemoveFromParent();
        windoid->Detach();
    } catch (const TQRException& e) {
        std::fprintf(stderr, "layer window: %x line %d\n", unsigned(e.GetCode()), int(e.GetLine()));
        status = 1;
    }
    GWDestroyLayerWindow();
    client.reset();
    QRFreeWindowList();
    QRFreeScreenList();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA-FILE READY-FILE\n", argv[0]);
        return 2;
    }
    if (!QRShim::QRShimStartFromEnvironment())
        return 1;
    const int status = Run(argv[1], argv[2]);
    QRShim::QRShimShutdown();
    return status;
}
