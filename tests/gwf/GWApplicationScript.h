// Scripts played through an application's event loop, as the program runs them: clicks, keys
// and the wheel reach the parts through the application's dispatch and the framework's window
// lookup, and what the parts post is performed in the loop, trackers among it. Also scripts
// played while one part tracks a press.
#pragma once

#include "GWApplication.h"
#include "GWHandler.h"
#include "GWLeafPart.h"
#include "QRHeadlessBackEnd.h"
#include "QRPlatformEvent.h"
#include "QRRunLoop.h"
#include "QRScript.h"
#include "QRShimBackEnd.h"
#include "QRShimMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GWTest {

// What reached the application of a scripted run: the number of every command posted to it,
// and the character of every key that no handler below it took.
struct TScriptRun {
    std::vector<int32> posted;
    std::vector<int32> keys;

    int32 Posted(int32 number) const { return int32(std::count(posted.begin(), posted.end(), number)); }
};

class TScriptApplication final : public TGWApplication {
public:
    void PostCommand(std::unique_ptr<TQRMessage> message) override
    {
        if (message)
            run.posted.push_back(message->number);
        TGWApplication::PostCommand(std::move(message));
    }
    bool HandleKeyDown(TQREvent& event) override
    {
        run.keys.push_back(event.charCode);
        return TGWApplication::HandleKeyDown(event);
    }
    TScriptRun run;
};

// A command that runs its action when the application performs it.
class TCallCommand final : public TQRMessage {
public:
    explicit TCallCommand(std::function<void()> action) : TQRMessage(0), fAction(std::move(action)) {}
    void Process() override { fAction(); }

private:
    std::function<void()> fAction;
};

// A step that waits until the condition holds, and fails the script when it has not within the
// ticks.
inline TQRScript& Holds(QRShim::TQRHeadlessBackEnd& backEnd, TQRScript& script, std::function<bool()> condition,
                        int32 ticks = 30)
{
    static int32 count = 0;
    const std::string name = "holds-" + std::to_string(count++);
    backEnd.SetPredicate(name, std::move(condition));
    return script.Until(name.c_str(), ticks);
}

// Plays the script through a new application's event loop; the loop ends with the script, whose
// every step must pass. While it runs, the poster (when given) posts to the application, and
// gets its own next handler back after. A timer on the window ticks as the program's does, so
// the loop wakes to see that the script is done. The preparation (when given) sees the
// application before the loop starts.
inline TScriptRun RunApplicationScript(QRShim::TQRHeadlessBackEnd& backEnd, QRShim::HWND window,
                                               TGWHandler* poster, TQRScript script,
                                               const std::function<void(TGWApplication&)>& prepare = nullptr)
{
    constexpr uintptr_t kLoopTimer = 77;
    TGWApplication* const before = GetApplication();
    IGWApplication* const currentBefore = GWGetCurrentApplication();
    TQRCountedPtr<TScriptApplication> application;
    application.Adopt(new TScriptApplication);
    if (prepare)
        prepare(*application.Get());
    TQRCountedPtr<TGWHandler> next;
    if (poster) {
        poster->CopyNextHandler(next);
        poster->SetNextHandler(application.Get());
    }
    bool done = false;
    backEnd.SetPredicate("script-done", [&done] { return done = true; });
    backEnd.SetScript(script.Until("script-done"));
    QRShim::SetTimer(window, kLoopTimer, 16);
    QRRunEventLoop(&TGWApplication::EventCallback, application.Get(), &done, nullptr);
    QRShim::KillTimer(window, kLoopTimer);
    if (poster)
        poster->SetNextHandler(next.Get());
    // The application ends with the run: what was queued to it and never performed holds it, and
    // what the test does after goes to the applications it had before.
    application->DisposeQueue();
    SetApplication(before);
    GWSetCurrentApplication(currentBefore);
    // The flag goes with this frame: the predicate must not outlive it.
    backEnd.SetPredicate("script-done", [] { return true; });
    EXPECT_TRUE(backEnd.Finish());
    for (const std::string& failure : backEnd.GetFailures())
        ADD_FAILURE() << failure;
    return application->run;
}

// Plays the script while the part tracks a press at the local point, as a window's click
// dispatch would start it: the button is down when the tracking starts. Answers the click's result.
inline int32 TrackClickWithScript(QRShim::TQRHeadlessBackEnd& backEnd, TGWLeafPart& part, const TQRPoint& local,
                                  const TQRScript& script, uint32 modifiers = 0)
{
    TQRPoint screen = local;
    part.LocalToScreenPoint(screen);
    backEnd.MoveMouse(screen);
    backEnd.Button(QRShim::TQRMouseButton::kLeft, true);
    backEnd.SetScript(script);
    const int32 result = part.TakeClick(local, modifiers);
    EXPECT_TRUE(backEnd.Finish());
    for (const std::string& failure : backEnd.GetFailures())
        ADD_FAILURE() << failure;
    return result;
}

// Presses at the screen point as a window's click dispatch does (its hit test), with the script
// set first, so that a press that waits for the mouse to move sees it move; runQueue then runs
// what the press posted while the script plays on. Answers the hit test's result.
inline int32 PressWithScript(QRShim::TQRHeadlessBackEnd& backEnd, TGWLeafPart& window, const TQRPoint& screen,
                             const TQRScript& script, const std::function<void()>& runQueue, uint32 modifiers = 0)
{
    QRShim::MSG message;
    while (QRShim::PeekMessage(message, nullptr, QRShim::WM_MOUSEFIRST, QRShim::WM_MOUSELAST, QRShim::PM_REMOVE)) {
    }
    backEnd.MoveMouse(screen);
    backEnd.Button(QRShim::TQRMouseButton::kLeft, true);
    backEnd.SetScript(script);
    TQRPoint local = screen;
    window.ScreenToLocalPoint(local);
    int32 result = 0;
    window.HitTest(result, local, modifiers);
    runQueue();
    EXPECT_TRUE(backEnd.Finish());
    for (const std::string& failure : backEnd.GetFailures())
        ADD_FAILURE() << failure;
    return result;
}

// Presses at the first local point of the part, whose click posts its tracker; runQueue then
// runs it while the mouse moves through the other points (2 ticks apart) and lets go.
inline void PressThenRunQueue(QRShim::TQRHeadlessBackEnd& backEnd, TGWLeafPart& part,
                              const std::vector<TQRPoint>& points, const std::function<void()>& runQueue,
                              uint32 modifiers = 0)
{
    const auto screen = [&](TQRPoint local) {
        part.LocalToScreenPoint(local);
        return local;
    };
    QRShim::MSG message;
    while (QRShim::PeekMessage(message, nullptr, QRShim::WM_MOUSEFIRST, QRShim::WM_MOUSELAST, QRShim::PM_REMOVE)) {
    }
    backEnd.MoveMouse(screen(points.front()));
    backEnd.Button(QRShim::TQRMouseButton::kLeft, true);
    EXPECT_EQ(part.TakeClick(points.front(), modifiers), kGWClickTaken);
    TQRScript script;
    for (size_t i = 1; i < points.size(); ++i) {
        const TQRPoint p = screen(points[i]);
        script.Move(p.x, p.y).Wait(2);
    }
    backEnd.SetScript(script.Up());
    runQueue();
    EXPECT_TRUE(backEnd.Finish());
    for (const std::string& failure : backEnd.GetFailures())
        ADD_FAILURE() << failure;
}

} // namespace GWTest
