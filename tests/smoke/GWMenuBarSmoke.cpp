// The program of the menu bar's desktop smoke test: the shim on the back end TARVOLIN_PLATFORM
// names (SDL when unset), the full-screen frame, the layer window on its client, and a
// framework menu bar of two titles shown on it. The place of the second title is written to
// standard output ("TITLE l t r b", screen coordinates) and a file is made once the first
// drawing is on the screen. Key-downs go to the menu bar first, as the application sends them.
// When the title's menu opens, its popup's place is written ("POPUP l t r b"); when it closes
// again, "CLOSED". Typing q ends the program with status 0.
//
// Arguments: the data file, the path of the file to make when ready.
#include "GWDesktopWindow.h"
#include "GWFrameworkServices.h"
#include "GWMenu.h"
#include "GWMenuBar.h"
#include "GWMenuItemPart.h"
#include "GWPopupMenuWindoid.h"
#include "GWSmokeLayer.h"
#include "QRException.h"
#include "QRMenu.h"
#include "QRPlatformEvent.h"
#include "QRRunLoop.h"

#include <cstdio>
#include <memory>

namespace {

bool gDone = false;
TGWMenu* gBar = nullptr;
bool gWasOpen = false;

void PrintRect(const char* word, const TQRRect& rect)
{
    std::printf("%s %d %d %d %d\n", word, int(rect.left), int(rect.top), int(rect.right), int(rect.bottom));
    std::fflush(stdout);
}

TGWMenuPtr Item(const char* text, int32 command = -1)
{
    TGWMenuItemDescriptor descriptor;
    descriptor.text.AssignCString(text);
    descriptor.command = command;
    TGWMenuPtr item;
    TGWMenu::CreateItem(descriptor, item);
    return item;
}

TGWMenuPtr Title(const char* text, std::initializer_list<const char*> items)
{
    TGWMenuPtr title = Item(text);
    int32 command = 100;
    for (const char* item : items)
        title->AppendItem(Item(item, ++command));
    return title;
}

// Writes the popup's place when the second title's menu opened, CLOSED when it closed.
void ReportMenu()
{
    IGWMenuWindoid* popup = gBar->GetItem(1)->GetPopup();
    const bool open = popup && popup->IsShown();
    if (open == gWasOpen)
        return;
    gWasOpen = open;
    if (!open) {
        std::printf("CLOSED\n");
        std::fflush(stdout);
        return;
    }
    TQRRect frame;
    static_cast<TGWPopupMenuWindoid*>(popup)->GetFrameRect(frame);
    PrintRect("POPUP", frame);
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
        if (!GWMenuBarKeyDown(event))
            GWFrameworkServices().HandleWindowEvent(event);
        GWFrameworkServices().UpdateAllWindows();
        ReportMenu();
    } catch (const TQRException& e) {
        std::fprintf(stderr, "event %d: %x\n", int(event.number), unsigned(e.GetCode()));
    }
}

int Run(const char* dataPath, const char* readyPath)
{
    return GWSmoke::RunOnLayerWindow(dataPath, "Menu bar smoke", "menu bar", [readyPath](TGWDesktopWindow& layer) {
        TQRCountedPtr<TQRMenuBase> made;
        GWCreateMenuBar(true, made);
        TGWMenuPtr bar(TGWMenu::FromInterface(made.Get()));
        bar->AppendItem(Title("&File", {"New", "Open", "Close"}));
        bar->AppendItem(Title("&Edit", {"Undo", "Cut", "Copy", "Paste", "Select all"}));
        QRSetMenuBar(bar.Get());
        TGWMenu::ShowMenuBar(bar.Get());
        gBar = bar.Get();
        bar->SetAllEnabled(true);
        layer.DrawPending();
        auto* windoid = static_cast<TGWPopupMenuWindoid*>(bar->GetPopup());
        TQRRect title;
        windoid->GetRows()[1]->GetBounds(title);
        windoid->GetRows()[1]->LocalToScreenRect(title);
        PrintRect("TITLE", title);
        GWSmoke::SignalReady(readyPath);
        QRRunEventLoop(OnEvent, nullptr, &gDone, nullptr);
        gBar = nullptr;
        GWFrameworkServices().CloseMenuPopups(bar.Get());
        QRSetMenuBar(nullptr);
    });
}

} // namespace

int main(int argc, char** argv)
{
    return GWSmoke::SmokeMain(argc, argv, Run);
}
