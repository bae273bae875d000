/*
 * Runs commands and keeps an undo history of those that can be undone. PerformCommand adds a
 * command with AddStep before running it, then either keeps it or takes it back out. fHistory owns
 * its steps, and fCurrent is the index of the last step in effect, or -1 when there is none: steps
 * up to it can be undone, later ones redone. Undo and redo are commands too: DoCommand posts a
 * TGWUndoRedoCommand, whose Do calls UndoRedo and commits the step again.
 */
#include "GWCommandHandler.h"

#include "GWAlertService.h"
#include "GWApplicationInterface.h"
#include "QRException.h"
#include "QRMenuBase.h"
#include "QRString.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int32 kDefaultUndoLimit = 16;
int32 gUndoLimit = kDefaultUndoLimit;

} // namespace

// The steps an addition displaced, kept until the command's Do has run: deleted after it
// succeeded, put back exactly after it failed.
struct TGWCommandHandler::THistoryChange {
    int32 current = -1;
    // Each with its index in the history as it was.
    std::vector<std::pair<uint32, std::unique_ptr<TGWCommand>>> displaced;
};

TGWCommandHandler::~TGWCommandHandler()
{
    ClearHistory();
}

void TGWCommandHandler::Detach()
{
    // Holds a reference to the end, since detaching may drop the last other one and ClearHistory
    // still needs the object.
    TQRCountedPtr<TGWCommandHandler> self(this);
    TGWHandler::Detach();
    IGWApplication* application = GWGetCurrentApplication();
    if (application && application->GetApplicationHandler() != this)
        application->RemoveQueuedCommands(this);
    ClearHistory();
}

void TGWCommandHandler::UpdateMenus()
{
    TGWHandler::UpdateMenus();
    UpdateUndoMenuItems();
}

bool TGWCommandHandler::DoCommand(int32 command)
{
    if (command == kGWCmdUndo || command == kGWCmdRedo) {
        TGWCommand* step = command == kGWCmdUndo ? GetUndoCommand() : GetRedoCommand();
        if (step && step->GetOwner() == this) {
            PostCommand(std::make_unique<TGWUndoRedoCommand>(command, this));
            return true;
        }
    }
    return TGWHandler::DoCommand(command);
}

void TGWCommandHandler::CopySelf(TQRCountedPtr<TGWCommandHandler>& out)
{
    out = GetSelf();
}

TGWCommandHandler* TGWCommandHandler::GetSelf()
{
    return this;
}

bool TGWCommandHandler::PerformCommand(TGWCommand* command)
{
    if (!command)
        return false;
    TQRCountedPtr<TGWCommandHandler> self(this);
    THistoryChange change;
    // The command stays the current step while Do runs: Do may look at the history.
    bool added = command->CanUndo();
    if (added)
        AddStep(command, change);
    try {
        command->Do();
    } catch (const TQRException& exception) {
        if (added)
            Restore(command, change);
        command->MarkFinal();
        if (!ReportFailure(exception, *command))
            throw;
        return false;
    } catch (...) {
        if (added)
            Restore(command, change);
        command->MarkFinal();
        throw;
    }
    change.displaced.clear();
    // CanUndo is asked again because Do may have changed the answer. With three steps before, the
    // addition set fCurrent to 3, and taking the command out brings it back to 2. Steps that the
    // addition displaced stay deleted.
    if (added && !command->CanUndo()) {
        TakeOut(command);
        fCurrent = std::min(fCurrent - 1, int32(fHistory.size()) - 1);
        added = false;
    }
    command->fDone = true;
    command->Commit();
    // Final only now: while Do ran, a full history could not drop this step, because AddStep makes
    // room with final ones alone.
    command->MarkFinal();
    CommandPerformed(command->number);
    return added;
}

// True means the failure was dealt with; on false PerformCommand rethrows. A cancel by the user
// counts as dealt with and shows nothing, while a command with neither a name of its own nor a
// menu text is not reported here.
bool TGWCommandHandler::ReportFailure(const TQRException& exception, TGWCommand& command)
{
    TQRString255 name;
    command.GetName(name);
    if (name.IsEmpty())
        QRGetMenuCommandText(command.number, name);
    int32 code = exception.GetCode();
    if (code == kQRNoError)
        return false;
    if (code == kQRErrUserCancelled)
        return true;
    if (name.IsEmpty())
        return false;
    const std::string* message = exception.GetMessage();
    if (code == kQRErrUnknown && message && !message->empty()) {
        TQRHeapString text;
        text.AssignBytes(message->data(), int32(message->size()));
        GWShowAlert(text);
        return true;
    }
    TQRHeapString text;
    GWErrorReportText(exception, text);
    TQRString15 number;
    number.AssignNumber(code);
    GWErrorAlert(kGWAlertStrings, kGWAlertCommandFailed, text, name, number);
    return true;
}

void TGWCommandHandler::AddStep(TGWCommand* command, THistoryChange& change)
{
    // Everything that can fail happens before the history changes.
    fHistory.reserve(fHistory.size() + 1);
    change.displaced.reserve(fHistory.size());
    change.current = fCurrent;
    // With five steps and fCurrent at 2, kept is 3 and the steps at 3 and 4 are displaced; with
    // fCurrent at -1 all five are.
    uint32 count = uint32(fHistory.size());
    // The redo steps go.
    uint32 kept = fCurrent < 0 ? 0 : std::min(count, uint32(fCurrent) + 1);
    for (uint32 i = kept; i < count; ++i)
        change.displaced.emplace_back(i, std::move(fHistory[i]));
    fHistory.resize(kept);
    // From a full history the oldest final steps go, the newest of them first; steps that are
    // not final stay, so the history may grow beyond the limit.
    uint32 limit = uint32(gUndoLimit);
    if (fHistory.size() >= limit) {
        // Counting down keeps the lower indexes valid after an erase, so each recorded index is
        // the step's old place. With a limit of 16 and 18 steps, indexes 2, 1 and 0 are tried; if
        // all three are final, 15 remain and the new one makes 16.
        for (uint32 i = uint32(fHistory.size()) - limit + 1; i-- > 0;) {
            if (fHistory[i]->IsFinal()) {
                change.displaced.emplace_back(i, std::move(fHistory[i]));
                fHistory.erase(fHistory.begin() + i);
            }
        }
    }
    // Makes DeleteWhenDone answer false, so GWDisposeMessage lets go of the command and the
    // history is left to delete it.
    command->fInHistory = true;
    fHistory.emplace_back(command);
    fCurrent = int32(fHistory.size()) - 1;
}

void TGWCommandHandler::TakeOut(TGWCommand* command) noexcept
{
    auto at = std::find_if(fHistory.begin(), fHistory.end(),
                           [command](const std::unique_ptr<TGWCommand>& step) { return step.get() == command; });
    if (at != fHistory.end()) {
        // Its holder owns it again.
        (void)at->release();
        fHistory.erase(at);
    }
    command->fInHistory = false;
}

void TGWCommandHandler::Restore(TGWCommand* command, THistoryChange& change)
{
    TakeOut(command);
    // In ascending order of their old places, each goes back exactly there.
    std::sort(change.displaced.begin(), change.displaced.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [index, step] : change.displaced) {
        // The history may have become shorter while Do ran, so an old index is limited to the
        // present end.
        uint32 position = std::min(index, uint32(fHistory.size()));
        fHistory.insert(fHistory.begin() + position, std::move(step));
    }
    change.displaced.clear();
    fCurrent = std::min(change.current, int32(fHistory.size()) - 1);
}

TGWCommand* TGWCommandHandler::UndoRedo(int32 number)
{
    bool undo = number == kGWCmdUndo;
    TGWCommand* step = undo ? GetUndoCommand() : GetRedoCommand();
    if (!step)
        return nullptr;
    fInUndoRedo = step;
    try {
        if (undo)
            step->Undo();
        else
            step->Redo();
    } catch (...) {
        fInUndoRedo = nullptr;
        throw;
    }
    fInUndoRedo = nullptr;
    // Moves only after the step succeeded: one that throws leaves the position in the history
    // where it was.
    fCurrent += undo ? -1 : 1;
    return step;
}

TGWCommand* TGWCommandHandler::GetUndoCommand() const noexcept
{
    // With fCurrent at -1 the cast gives the largest uint32, which GetHistoryStep finds out of
    // range and answers with null.
    return GetHistoryStep(uint32(fCurrent));
}

TGWCommand* TGWCommandHandler::GetRedoCommand() const noexcept
{
    return GetHistoryStep(uint32(fCurrent + 1));
}

TGWCommand* TGWCommandHandler::GetHistoryStep(uint32 index) const noexcept
{
    return index < fHistory.size() ? fHistory[index].get() : nullptr;
}

void TGWCommandHandler::ClearHistory()
{
    TruncateHistory(0);
}

void TGWCommandHandler::TruncateHistory(int32 index)
{
    uint32 from = uint32(std::clamp(index, 0, int32(fHistory.size())));
    // Taken out first: a step's destructor may look at the history.
    std::vector<std::unique_ptr<TGWCommand>> gone;
    gone.reserve(fHistory.size() - from);
    for (uint32 i = from; i < fHistory.size(); ++i)
        gone.push_back(std::move(fHistory[i]));
    fHistory.resize(from);
    fCurrent = int32(from) - 1;
}

void TGWCommandHandler::ClearRedo()
{
    TruncateHistory(fCurrent + 1);
}

void TGWCommandHandler::AddToHistory(std::unique_ptr<TGWCommand> command)
{
    if (!command)
        return;
    THistoryChange change;
    // The pointer owns the command until AddStep returns, so a failed reservation deletes it. The
    // displaced steps are deleted along with change at the end.
    AddStep(command.get(), change);
    (void)command.release();
}

void TGWCommandHandler::UpdateUndoMenuItems()
{
    TGWCommand* undo = GetUndoCommand();
    TGWCommand* redo = GetRedoCommand();
    if (undo)
        QREnableMenuCommand(kGWCmdUndo, true);
    if (redo)
        QREnableMenuCommand(kGWCmdRedo, true);
    IGWApplication* application = GWGetCurrentApplication();
    if ((undo || redo) && application)
        application->SetUndoRedoText(undo ? undo->number : 0, redo ? redo->number : 0, undo, redo);
}

TGWUndoRedoCommand::TGWUndoRedoCommand(int32 number, TGWCommandHandler* owner)
    : TGWCommand(number, owner, false, false, nullptr)
{
}

void TGWUndoRedoCommand::Do()
{
    TGWCommand* step = GetOwner() ? GetOwner()->UndoRedo(number) : nullptr;
    if (!step)
        return;
    // The flag has to change before Commit, which reads it to choose between the step's number and
    // kGWCmdUndo.
    step->SetDone(!step->IsDone());
    step->Commit();
}

void SetUndoLimit(int32 count)
{
    // At least 1, because AddStep always adds a step. A lower limit takes effect at the next
    // addition, not at once.
    gUndoLimit = std::max(count, 1);
}

int32 GetUndoLimit() noexcept
{
    return gUndoLimit;
}
