// The volume a file or path lies on: its mount point, kind and space figures.
#pragma once

#include "QROwnedPtr.h"
#include "QRString.h"

class TQRFileBase;

class TQRVolumeBase {
public:
    virtual ~TQRVolumeBase() = default;
    virtual int32 SetFromFile(TQRFileBase& file) = 0;
    virtual int32 SetFromPath(const TQRString& path) = 0;
};

class TQRVolume : public TQRVolumeBase {
public:
    // The volume of the file's folder.
    int32 SetFromFile(TQRFileBase& file) override;
    // Every field from the mount the path lies on; a missing path answers 0x8001002B.
    int32 SetFromPath(const TQRString& path) override;

    bool readOnly = false;
    bool cdRom = false;
    bool remote = false;
    bool removable = false;
    bool ramDisk = false;
    uint64 freeBytes = 0;   // free for the caller
    uint64 usedBytes = 0;
    uint64 totalBytes = 0;
    TQRHeapString root;     // the mount point, with its separator
};

TQROwnedPtr<TQRVolume> QRNewVolume();
