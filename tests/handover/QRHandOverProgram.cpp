// The program of the two-process hand-over test: the real entry, start-up and run loop on the
// headless back end. It prints the kind of its first event and every file of an open-files
// event, and ends after the first open-files event or when its time is up.
//
// TARVOLIN_TEST_RUN_MS: the run's limit in real milliseconds (default 10000).
// TARVOLIN_TEST_CHANNEL_MS: the channel's deadline and connection wait (default as shipped).
#include "QRFrameWindow.h"
#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRRunLoop.h"
#include "QRStartup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

struct TRun {
    bool quit = false;
    bool first = true;
    std::chrono::steady_clock::time_point end;
};

uint32 Milliseconds(const char* name, uint32 fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? uint32(std::strtoul(value, nullptr, 10)) : fallback;
}

void Callback(TQRMessage* message, void* data)
{
    TRun& run = *static_cast<TRun*>(data);
    if (run.first) {
        std::printf("first %d\n", message->number);
        run.first = false;
    }
    if (message->number == kQREventOpenFiles) {
        auto* event = static_cast<TQREvent*>(message);
        auto* request = static_cast<TQROpenFilesRequest*>(event->ownedObject);
        for (uint32 i = 0; request && i < request->files.GetCount(); ++i)
            std::printf("open %s\n", request->files[i]->GetPathText().Buffer());
        std::printf("opened\n");
        run.quit = true;
    }
    if (std::chrono::steady_clock::now() >= run.end) {
        std::printf("time is up\n");
        run.quit = true;
    }
    std::fflush(stdout);
}

int Run()
{
    TRun run;
    run.end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds("TARVOLIN_TEST_RUN_MS", 10000));
    TQRPlatformWindow* client = QRCreateFrameWindow(TQRHeapString("Hand-over"), true);
    std::printf("ready\n");
    std::fflush(stdout);
    QRRunEventLoop(Callback, &run, &run.quit, nullptr);
    delete client;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    uint32 channel = Milliseconds("TARVOLIN_TEST_CHANNEL_MS", 0);
    if (channel)
        QRSetInstanceTimes({channel, channel});
    return WinMain(argc, argv, Run);
}
