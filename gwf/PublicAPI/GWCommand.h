// Commands: every user action that changes data is a command object, posted up the handler
// chain to the application's queue and performed by its owner handler.
//
// Ownership: whoever holds a command (the queue that took it, or the code that made it and
// performs it directly) disposes of it after its last use with GWDisposeMessage. A command in
// a history belongs to the history and answers false to DeleteWhenDone, so the holder lets it
// go; so does a command made not to be deleted, whose keeper owns it.
#pragma once

#include "QRCountedPtr.h"
#include "QRPlatformEvent.h"
#include "QRTypes.h"

#include <memory>

class TGWCommandHandler;
class TGWHandler;
class TQRString;

// Command numbers of the framework.
constexpr int32 kGWCmdAbout = 1001;
constexpr int32 kGWCmdNewFirst = 1010;
constexpr int32 kGWCmdNewLast = 1019;
constexpr int32 kGWCmdNewOther = 1041;
constexpr int32 kGWCmdOpenFirst = 1020;
constexpr int32 kGWCmdOpenLast = 1029;
constexpr int32 kGWCmdClose = 1031;
constexpr int32 kGWCmdQuit = 1036;
constexpr int32 kGWCmdUndo = 1101;
constexpr int32 kGWCmdRedo = 1102;
constexpr int32 kGWCmdUpdateWindows = 3100;
constexpr int32 kGWCmdMenuBar = 3101;

class TGWCommand : public TQRMessage {
public:
    // The owner performs the command; the context (a document or window) counts its changes.
    TGWCommand(int32 number, TGWCommandHandler* owner, bool canUndo, bool notifiesContext, TGWHandler* context);
    ~TGWCommand() override;

    // False while a history holds the command.
    bool DeleteWhenDone() override;
    // The owner's PerformCommand; nothing without an owner.
    void Process() override;

    virtual void Do();
    // Does it again.
    virtual void Redo();
    virtual void Undo();
    // Tells the context CountChange: the number when done, 1101 when undone.
    virtual void Commit();
    // Only final steps may be dropped from a full history.
    virtual void MarkFinal();
    virtual bool CanUndo();
    virtual bool NotifiesContext();
    // Empty here: reports then use the command's menu text.
    virtual void GetName(TQRString& out);

    bool IsDone() const noexcept { return fDone; }
    void SetDone(bool done) noexcept { fDone = done; }
    bool IsFinal() const noexcept { return fFinal; }
    void SetDeleteWhenDone(bool deleteWhenDone) noexcept { fDeleteWhenDone = deleteWhenDone; }
    bool IsInHistory() const noexcept { return fInHistory; }
    TGWCommandHandler* GetOwner() const noexcept { return fOwner.Get(); }
    TGWHandler* GetContext() const noexcept { return fContext.Get(); }

private:
    friend class TGWCommandHandler;

    bool fDone = false;
    bool fCanUndo;
    bool fNotifiesContext;
    bool fFinal = false;
    TQRCountedPtr<TGWHandler> fContext;
    TQRCountedPtr<TGWCommandHandler> fOwner;
    bool fDeleteWhenDone = true;
    bool fInHistory = false;
};

// After the last use of a message: deleted when it asks to be, else let go to whoever owns it.
void GWDisposeMessage(std::unique_ptr<TQRMessage> message) noexcept;
