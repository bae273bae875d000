// The handler that performs commands: it runs them, reports their failures, and keeps the undo
// history of those that can be undone. Every part, document, owner and the application is one,
// so each keeps a history of its own.
#pragma once

#include "GWCommand.h"
#include "GWHandler.h"

#include <memory>
#include <vector>

class TQRException;

class TGWCommandHandler : public TGWHandler {
public:
    TGWCommandHandler() = default;
    // Deletes the history.
    ~TGWCommandHandler() override;

    // The handler's Detach; then the application drops the queued commands this handler
    // owns or is the context of (unless this is the application), and the history goes.
    void Detach() override;
    // The handler's menu update, then the undo and redo items.
    void UpdateMenus() override;
    // 1101 and 1102 post an undo or redo of this handler's step when it has one; everything
    // else goes up the chain.
    bool DoCommand(int32 command) override;

    virtual void CopySelf(TQRCountedPtr<TGWCommandHandler>& out);
    virtual TGWCommandHandler* GetSelf();

    // Runs the command: an undoable one enters the history (deleting redo steps and dropping
    // old final steps beyond the limit), then Do runs. A failure is reported (or passed on,
    // for code 0 and for commands without a name), and leaves the history, its current step
    // and the context's change count as they were. Deletes nothing: answers whether the
    // history adopted the command.
    bool PerformCommand(TGWCommand* command);
    // Undoes the current step (1101) or redoes the next one (1102) and moves the current step;
    // answers that step, null when there is none. An exception leaves the current step.
    TGWCommand* UndoRedo(int32 number);
    // The step being undone or redone, while UndoRedo runs.
    TGWCommand* GetCommandInUndoRedo() const noexcept { return fInUndoRedo; }

    TGWCommand* GetUndoCommand() const noexcept;
    TGWCommand* GetRedoCommand() const noexcept;
    // Steps, oldest first.
    uint32 GetHistoryCount() const noexcept { return uint32(fHistory.size()); }
    TGWCommand* GetHistoryStep(uint32 index) const noexcept;
    // -1 when no step can be undone.
    int32 GetCurrentIndex() const noexcept { return fCurrent; }

    void ClearHistory();
    // Deletes the steps from the index on; the step before it becomes current.
    void TruncateHistory(int32 index);
    // Deletes the steps after the current one.
    void ClearRedo();
    // The history adopts the command as its newest, current step.
    void AddToHistory(std::unique_ptr<TGWCommand> command);
    // Enables 1101 and 1102 for the steps there are, and has the application name them.
    void UpdateUndoMenuItems();

    // Reports a failure of the command (also of a tracking loop); false when the exception is
    // to pass on.
    static bool ReportFailure(const TQRException& exception, TGWCommand& command);

private:
    struct THistoryChange;

    // Adopts the command, moving the steps it displaces into the change.
    void AddStep(TGWCommand* command, THistoryChange& change);
    // The history lets go of the command without deleting it.
    void TakeOut(TGWCommand* command) noexcept;
    // Takes the command back out and puts the displaced steps back where they were.
    void Restore(TGWCommand* command, THistoryChange& change);

    std::vector<std::unique_ptr<TGWCommand>> fHistory;
    int32 fCurrent = -1;
    TGWCommand* fInUndoRedo = nullptr;
};

// Performs the undo (1101) or redo (1102) of its owner's step: the step's done flag flips and
// the step is committed.
class TGWUndoRedoCommand final : public TGWCommand {
public:
    TGWUndoRedoCommand(int32 number, TGWCommandHandler* owner);
    void Do() override;
};

// How many steps a history keeps (16 at first); at least 1. Steps that are not final stay
// beyond it.
void SetUndoLimit(int32 count);
int32 GetUndoLimit() noexcept;
