// The frame of a smoke program on the desktop back end: the data file at the head of the chain,
// the framework's classes, the full-screen frame and the layer window over it. The program's
// own part runs on the layer window; everything is taken down again after it.
#pragma once

#include "GWDesktopWindow.h"
#include "../support/QRResourceFileAtPath.h"
#include "GWPartRegistry.h"
#include "QRException.h"
#include "QRFile.h"
#include "QRFrameWindow.h"
#include "QRMenu.h"
#include "QRResourceFile.h"
#include "QRScreenList.h"
#include "QRShimBackEnd.h"
#include "QRString.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace GWSmoke {

// Tells the script that the picture is ready to be taken.
inline void SignalReady(const char* readyPath)
{
    if (FILE* ready = std::fopen(readyPath, "w"))
        std::fclose(ready);
}

// 2 when the data file, the frame or the shim cannot be had, 1 when the body throws, else 0.
inline int RunOnLayerWindow(const char* dataPath, const char* title, const char* what,
                            const std::function<void(TGWDesktopWindow&)>& body)
{
    std::unique_ptr<TQRResourceFile> data = QROpenResourceFileAtPath(dataPath);
    if (!data->IsOnChain()) {
        std::fprintf(stderr, "cannot open %s\n", dataPath);
        return 2;
    }
    RegisterFrameworkParts();
    QRRegisterWindowClasses();
    QREnumerateScreens();
    std::unique_ptr<TQRPlatformWindow> client(QRCreateFrameWindow(TQRHeapString(title), true));
    if (!client) {
        std::fprintf(stderr, "no frame\n");
        return 2;
    }
    int status = 0;
    try {
        TQRCountedPtr<TGWDesktopWindow> layer;
        GWCreateLayerWindow(client.get(), kGWBackgroundGradient | kGWBackgroundPictures | kGWBackgroundDimModal,
                            layer);
        body(*layer.Get());
    } catch (const TQRException& e) {
        std::fprintf(stderr, "%s: %x line %d\n", what, unsigned(e.GetCode()), int(e.GetLine()));
        status = 1;
    }
    QRFreeMenus();
    GWDestroyLayerWindow();
    client.reset();
    QRFreeWindowList();
    QRFreeScreenList();
    return status;
}

// The whole program: DATA-FILE READY-FILE on the command line, the shim from the environment.
inline int SmokeMain(int argc, char** argv, int (*run)(const char* dataPath, const char* readyPath))
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA-FILE READY-FILE\n", argv[0]);
        return 2;
    }
    if (!QRShim::QRShimStartFromEnvironment())
        return 1;
    const int status = run(argv[1], argv[2]);
    QRShim::QRShimShutdown();
    return status;
}

} // namespace GWSmoke
