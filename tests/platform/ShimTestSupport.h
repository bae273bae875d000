// A headless shim for each test, with a window class that records every message its windows
// get and lets a test answer some of them.
#pragma once

#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRRunLoop.h"
#include "QRShimBackEnd.h"
#include "QRShimInput.h"
#include "QRShimMessages.h"
#include "QRShimPaint.h"
#include "QRShimWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ShimTest {

using namespace QRShim;

struct TRecord {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<TRecord>& Log()
{
    static std::vector<TRecord> log;
    return log;
}

// Answers a message in place of DefWindowProc when it returns true.
using TAnswer = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;
inline TAnswer& Answer()
{
    static TAnswer answer;
    return answer;
}

inline LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({hwnd, message, wParam, lParam});
    LRESULT result = 0;
    if (Answer() && Answer()(hwnd, message, wParam, lParam, result))
        return result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// What the window procedures do: every message becomes an event for the current callback.
inline LRESULT EventProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({hwnd, message, wParam, lParam});
    TQRPlatformEvent event(MSG{hwnd, message, wParam, lParam, QRLastMessageTime, {0, 0}});
    QRDeliverEvent(&event);
    if (event.defaultProcessing)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return event.result;
}

// A platform window of the kind that makes no native window, standing for a test's window.
inline TQRWindowInfo StubRecord()
{
    TQRWindowInfo info;
    info.windowType = kQRWindowKindNone;
    return info;
}

class TStubWindow final : public TQRPlatformWindow {
public:
    explicit TStubWindow(HWND handle) : TQRPlatformWindow(StubRecord()), fHandle(handle) {}
    HWND GetHandle() const override { return fHandle; }

private:
    HWND fHandle;
};

// The messages of the log among the given ones, in order.
inline std::vector<UINT> Messages(const std::vector<UINT>& of, HWND hwnd = nullptr)
{
    std::vector<UINT> out;
    for (const TRecord& r : Log())
        if ((!hwnd || r.hwnd == hwnd) && std::find(of.begin(), of.end(), r.message) != of.end())
            out.push_back(r.message);
    return out;
}

class TShimTest : public ::testing::Test {
protected:
    static inline const HBRUSH kButtonFace = reinterpret_cast<HBRUSH>(uintptr_t(16));

    void SetUp() override { Start(QRDefaultScreens()); }

    void TearDown() override
    {
        QRShimShutdown();
        fBackEnd.reset();
        Log().clear();
        Answer() = nullptr;
    }

    void Start(std::vector<TQRScreenInfo> screens)
    {
        QRShimShutdown();
        fBackEnd = std::make_unique<TQRHeadlessBackEnd>(std::move(screens));
        QRShimStart(fBackEnd.get());
        WNDCLASS plain = {0, RecordingProc, 0, 8, nullptr, nullptr, kButtonFace, "Recorder"};
        ASSERT_NE(RegisterClass(plain), 0);
        WNDCLASS doubles = {CS_DBLCLKS, RecordingProc, 0, 0, nullptr, nullptr, kButtonFace, "DoubleClicks"};
        ASSERT_NE(RegisterClass(doubles), 0);
        WNDCLASS events = {CS_DBLCLKS, EventProc, 0, 0, nullptr, nullptr, kButtonFace, "Events"};
        ASSERT_NE(RegisterClass(events), 0);
    }

    // A shown top-level with a client of that rect in screen coordinates.
    HWND TopLevel(const TQRRect& rect, const char* className = "Recorder", uint32 exStyle = 0)
    {
        return CreateWindowEx(exStyle, className, "top", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                              rect.Width(), rect.Height(), nullptr, nullptr, nullptr, nullptr);
    }

    HWND Child(HWND parent, const TQRRect& rect, const char* className = "Recorder")
    {
        return CreateWindowEx(0, className, "", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.Width(),
                              rect.Height(), parent, nullptr, nullptr, nullptr);
    }

    // Takes every message waiting and dispatches it, without waiting; a timer message ends it,
    // since nothing else waits then.
    std::vector<MSG> Drain(bool translate = true)
    {
        std::vector<MSG> taken;
        MSG msg;
        while (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(msg);
            if (translate)
                TranslateMessage(msg);
            DispatchMessage(msg);
            if (msg.message == WM_TIMER)
                break;
        }
        return taken;
    }

    // Paints every window with something to draw, so that what follows is about input alone.
    void Settle()
    {
        Drain();
        Log().clear();
    }

    std::unique_ptr<TQRHeadlessBackEnd> fBackEnd;
};

} // namespace ShimTest
