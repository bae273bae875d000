// The program of the layer window's desktop smoke test: the shim on the back end
// TARVOLIN_PLATFORM names (SDL when unset), the full-screen frame over the screens, the layer
// window on its client with the desktop of the data file, and one document windoid with its
// title bar whose content is one colour. The content's place is written to standard output
// ("WINDOID l t r b", screen coordinates) with a point of the title bar that drags it
// ("GRIP x y"); a file is made once the first drawing is on the screen. A drag of the title
// bar moves the windoid: "TRACKING" is written as it begins, its content's new place after it
// ("MOVED l t r b"). Typing q ends the program with status 0.
//
// A drawer docked open at the left side shows its content in another colour ("DRAWER l t r b")
// with its grip at "DRAWERGRIP x y"; whenever its state changes the program writes
// "DRAWERSTATE state l t r b". A double click on the grip closes it.
//
// Arguments: the data file, the path of the file to make when ready.
#include "GWDesktopWindow.h"
#include "GWDrawerPart.h"
#include "GWFrameworkServices.h"
#include "GWSolidColorPart.h"
#include "GWWindoidAdornments.h"
#include "GWWindoidPart.h"
#include "gwf/GWTestQueue.h"
#include "GWSmokeLayer.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRRunLoop.h"

#include <cstdio>
#include <memory>

namespace {

constexpr TQRRGB48 kWindoidColour = {0x2020, 0x6060, 0xC0C0};
constexpr TQRRGB48 kDrawerColour = {0xC0C0, 0x6060, 0x2020};
// Layer-window coordinates of the drawer before it docks at the left.
constexpr TQRRect kDrawerBounds = {40, 200, 160, 560};
// Layer-window coordinates of the windoid, inside the desktop.
constexpr TQRRect kWindoidBounds = {200, 150, 600, 450};

bool gDone = false;
// Where the application's queue would stand: the trackers the windoid posts wait here.
TQRCountedPtr<GWTest::TTestQueue> gQueue;
TGWWindoidPart* gWindoid = nullptr;
TGWDrawerPart* gDrawer = nullptr;
int32 gDrawerState = kGWDrawerMoving;

// The windoid's content on the screen, after the word.
void PrintContent(const char* word, TGWWindoidPart& windoid)
{
    TQRRect content;
    windoid.GetFrameRect(content);
    std::printf("%s %d %d %d %d\n", word, int(content.left), int(content.top), int(content.right),
                int(content.bottom));
    std::fflush(stdout);
}

void PrintDrawerIfChanged()
{
    if (!gDrawer || gDrawer->GetState() == gDrawerState)
        return;
    gDrawerState = gDrawer->GetState();
    std::printf("DRAWERSTATE %d ", int(gDrawerState));
    PrintContent("", *gDrawer);
}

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
        // A press on the title bar posted the move tracker: it runs the drag to the release,
        // following the mouse from where it is when it starts.
        if (!gQueue->queued.empty()) {
            std::printf("TRACKING\n");
            std::fflush(stdout);
        }
        if (gQueue->RunQueue() > 0 && gWindoid)
            PrintContent("MOVED", *gWindoid);
        PrintDrawerIfChanged();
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
    fill->SetEdgeBinding(TGWEdgeBinding(true, true, true, true));
    out->AddChild(fill.Get());
    out->SetTitle(TQRHeapString("Layer smoke"));
    // Its document look: the title bar above the content.
    out->LayoutFrameParts();
    out->Show(true, true);
    // Where its first showing placed it.
    PrintContent("WINDOID", *out.Get());
}

// A one-colour drawer of type open/extended/closed, docked open at the left.
void AddDrawer(TGWDesktopWindow& layer, TQRCountedPtr<TGWDrawerPart>& out)
{
    TQRWindowInfo info;
    info.bounds = kDrawerBounds;
    out.Adopt(new TGWDrawerPart(info));
    layer.AddToLayer(kGWLayerFloating, out.Get());
    out->SetHasTitleBar(false);
    out->SetHasShadow(false);
    out->SetBounds(kDrawerBounds, true, false);
    TQRCountedPtr<TGWSolidColorPart> fill;
    TGWSolidColorPart::Create(fill);
    fill->SetColor({kDrawerColour, 0});
    fill->SetBounds({0, 0, kDrawerBounds.Width(), kDrawerBounds.Height()}, false, false);
    fill->SetEdgeBinding(TGWEdgeBinding(true, true, true, true));
    out->AddChild(fill.Get());
    out->AllowDockAt(2);
    out->SetType(kGWDrawerTypeExtended);
    out->SetOpenDepth(120);
    out->SetExtraDepth(60);
    out->Show(true, false);
    out->Dock(2);
    out->SetState(kGWDrawerOpen);
    gDrawerState = out->GetState();
    PrintContent("DRAWER", *out.Get());
    TQRRect grip = out->GetHandle()->GetGripRect();
    out->GetHandle()->LocalToScreenRect(grip);
    std::printf("DRAWERGRIP %d %d\n", int((grip.left + grip.right) / 2), int((grip.top + grip.bottom) / 2));
    std::fflush(stdout);
}

// The middle of the title bar's drag area.
void PrintGrip(TGWWindoidPart& windoid)
{
    TGWTitleBarIconAdornment* titleBar = windoid.GetTitleBar();
    if (!titleBar)
        return;
    titleBar->Layout();
    TQRRect grip;
    titleBar->GetDragArea(grip);
    titleBar->LocalToScreenRect(grip);
    std::printf("GRIP %d %d\n", int((grip.left + grip.right) / 2), int((grip.top + grip.bottom) / 2));
    std::fflush(stdout);
}

int Run(const char* dataPath, const char* readyPath)
{
    return GWSmoke::RunOnLayerWindow(dataPath, "Layer smoke", "layer window", [readyPath](TGWDesktopWindow& layer) {
        gQueue.Adopt(new GWTest::TTestQueue);
        layer.SetNextHandler(gQueue.Get());
        TQRCountedPtr<TGWWindoidPart> windoid;
        AddWindoid(layer, windoid);
        gWindoid = windoid.Get();
        TQRCountedPtr<TGWDrawerPart> drawer;
        AddDrawer(layer, drawer);
        gDrawer = drawer.Get();
        layer.DrawPending();
        PrintGrip(*windoid.Get());
        GWSmoke::SignalReady(readyPath);
        QRRunEventLoop(OnEvent, nullptr, &gDone, nullptr);
        gWindoid = nullptr;
        gDrawer = nullptr;
        drawer->Undock();
        drawer->RemoveFromParent();
        drawer->Detach();
        windoid->RemoveFromParent();
        windoid->Detach();
        layer.SetNextHandler(nullptr);
        gQueue = nullptr;
    });
}

} // namespace

int main(int argc, char** argv)
{
    return GWSmoke::SmokeMain(argc, argv, Run);
}
