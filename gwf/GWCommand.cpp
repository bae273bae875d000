/*
 * Gives commands their default behaviour and settles who deletes them: Process hands a command to
 * its owning handler's PerformCommand, which calls Do and then Commit.
 */
#include "GWCommand.h"

#include "GWCommandHandler.h"
#include "QRString.h"

TGWCommand::TGWCommand(int32 number, TGWCommandHandler* owner, bool canUndo, bool notifiesContext,
                       TGWHandler* context)
    : TQRMessage(number), fCanUndo(canUndo), fNotifiesContext(notifiesContext), fContext(context), fOwner(owner)
{
    messageClass = kQRMessageClassCommand;
}

TGWCommand::~TGWCommand() = default;

bool TGWCommand::DeleteWhenDone()
{
    return fDeleteWhenDone && !fInHistory;
}

void TGWCommand::Process()
{
    if (TQRCountedPtr<TGWCommandHandler> owner = fOwner)
        owner->PerformCommand(this);
}

void TGWCommand::Do() {}

void TGWCommand::Redo()
{
    Do();
}

void TGWCommand::Undo() {}

void TGWCommand::Commit()
{
    // fDone has already been flipped when an undo commits, so the context hears kGWCmdUndo then
    // and the command's own number otherwise.
    if (NotifiesContext() && fContext)
        fContext->CountChange(fDone ? number : kGWCmdUndo);
}

void TGWCommand::MarkFinal()
{
    fFinal = true;
}

bool TGWCommand::CanUndo()
{
    return fCanUndo;
}

bool TGWCommand::NotifiesContext()
{
    return fNotifiesContext;
}

void TGWCommand::GetName(TQRString&) {}

void GWDisposeMessage(std::unique_ptr<TQRMessage> message) noexcept
{
    // A refused deletion leaves the object to its other holder, such as the history.
    if (message && !message->DeleteWhenDone())
        (void)message.release();
}
