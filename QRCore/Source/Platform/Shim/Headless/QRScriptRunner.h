// Plays a script on the headless back end, from its pumps: a step starts at the first pump at
// which its time has come, runs its actions at their offsets and then, for the steps that wait
// on the program, until the program is there. Budgets turn a hang into a failure.
#pragma once

#include "QRScript.h"

#include <functional>
#include <string>
#include <vector>

namespace QRShim {

class TQRHeadlessBackEnd;

class TQRScriptRunner {
public:
    // Each step may take this much virtual time beyond its own actions.
    static constexpr uint64 kStepBudget = 10 * 1000;

    // Steps that cannot be read fail the run at once.
    TQRScriptRunner(TQRHeadlessBackEnd& backEnd, const TQRScript& script);

    void Run();
    // When the next action is due; the largest value while the step waits on the program.
    uint64 NextDue() const;
    // Every step ran, or only a waiting expect-exit is left.
    bool Finished() const;
    // "line N (verb)" of the step that runs, or empty.
    std::string CurrentStep() const;

private:
    enum class TWait { kNone, kSettle, kUntil, kExit };
    struct TAction {
        uint64 offset;
        std::function<void()> run;
    };
    struct TPrepared {
        int32 line = 0;
        std::string verb;
        std::vector<TAction> actions;
        TWait wait = TWait::kNone;
        int32 count = 0;
        std::string name;
        // Beyond the last action; 0 for the default budget.
        uint64 limit = 0;
    };

    bool Prepare(const TQRScriptStep& step, TPrepared& out, std::string& error);
    bool PrepareKey(const std::string& combo, bool press, bool release, TPrepared& out, std::string& error);
    bool PrepareType(const std::string& text, TPrepared& out);
    void AddInput(TPrepared& out, uint64 offset, std::function<void()> run);
    bool Waited(const TPrepared& step);
    void CheckBudget(const TPrepared& step, uint64 now);

    TQRHeadlessBackEnd& fBackEnd;
    std::vector<TPrepared> fSteps;
    size_t fIndex = 0;
    bool fStarted = false;
    uint64 fStepStart = 0;
    size_t fAction = 0;
    // The idle rounds counted when input was last given.
    uint64 fInputRounds = 0;
    // How far `expect msgbox` has read the log.
    size_t fMessageBoxesSeen = 0;
};

} // namespace QRShim
