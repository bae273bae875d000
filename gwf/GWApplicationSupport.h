// Scoped guards that the application's files share.
#pragma once

#include "GWLeafPart.h"
#include "QRMemMgr.h"

// Sets the flag for its scope.
class TGWFlagScope {
public:
    explicit TGWFlagScope(bool& flag) : fFlag(flag) { fFlag = true; }
    TGWFlagScope(const TGWFlagScope&) = delete;
    TGWFlagScope& operator=(const TGWFlagScope&) = delete;
    ~TGWFlagScope() { fFlag = false; }

private:
    bool& fFlag;
};

// Holds the memory manager's low-memory callback off for its scope.
class TGWLowMemoryHold {
public:
    TGWLowMemoryHold() { QRMemMgr::HoldOffLowMemoryCallback(); }
    TGWLowMemoryHold(const TGWLowMemoryHold&) = delete;
    TGWLowMemoryHold& operator=(const TGWLowMemoryHold&) = delete;
    ~TGWLowMemoryHold() { QRMemMgr::ResumeLowMemoryCallback(); }
};

// Detaches a tree the application loaded for a while (a dialog), so that it is freed on every
// exit.
class TGWDetachScope {
public:
    explicit TGWDetachScope(TGWLeafPart& tree) : fTree(&tree) {}
    TGWDetachScope(const TGWDetachScope&) = delete;
    TGWDetachScope& operator=(const TGWDetachScope&) = delete;
    ~TGWDetachScope() { fTree->Detach(); }

private:
    TQRCountedPtr<TGWLeafPart> fTree;
};
