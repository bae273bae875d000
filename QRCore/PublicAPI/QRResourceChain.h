// The resource chain (every lookup walks the open resource files, newest first, then asks
// the fallback provider), the registry of every resource file opened during the run, and
// access to 'STR#' string lists.
#pragma once

#include "QRResourceFile.h"
#include "QRString.h"
#include "QRTypes.h"

class TQRResourceProvider {
public:
    TQRResourceProvider() = default;
    virtual ~TQRResourceProvider();
    // The default answer is 0x800100C0 with no handle.
    virtual int32 GetResource(TQRFourCC type, int16 id, TQRResource** handle, bool load);
};

// Installed by the program; asked when no file on the chain holds a resource. Not owned.
extern TQRResourceProvider* QRFallbackResourceProvider;

// One entry of the open-file registry: a path and the file open on it, if any. Entries live
// for the whole run and keep their index.
class TQRResourceFileEntry {
public:
    explicit TQRResourceFileEntry(const TQRString& path) : fPath(path) {}
    const TQRHeapString& GetPath() const noexcept { return fPath; }
    // The open file; one that is not open is opened read-only at the head of the chain (the
    // caller closes it when done), with wasOpen clear. Null when the file cannot be opened.
    TQRResourceFile* GetFile(bool* wasOpen);
    void ForgetFile() noexcept { fFile = nullptr; }

private:
    friend class TQRResourceFile;
    TQRHeapString fPath;
    TQRResourceFile* fFile = nullptr;
};

int32 QRGetResource(TQRFourCC type, int16 id, TQRResource** handle, bool load);
// The chain head alone, never the provider.
int32 QRGetTopResource(TQRFourCC type, int16 id, TQRResource** handle, bool load);
int32 QRGetIndString(TQRString& string, int16 id, int32 index);
int32 QRCountIndStrings(int32* count, int16 id);
// The text of an error code from 'STR#' -128; the string is left as it was without one.
void QRErrorText(int32 code, TQRString& string);

TQRResourceFile* QRGetResourceChainHead() noexcept;
// Lookups start at the given open file (or nowhere, with null) and go on below it.
void QRSetResourceChainHead(TQRResourceFile* file) noexcept;
void QRResetResourceChain() noexcept;

// Saves the chain head and puts it back when the scope ends, also when an exception passes.
// A saved file that closed meanwhile is replaced by the file that was below it.
class RestoreResourceChainTop {
public:
    RestoreResourceChainTop() noexcept;
    // Makes the given open file the head for the scope.
    explicit RestoreResourceChainTop(TQRResourceFile* head) noexcept;
    RestoreResourceChainTop(const RestoreResourceChainTop&) = delete;
    RestoreResourceChainTop& operator=(const RestoreResourceChainTop&) = delete;
    ~RestoreResourceChainTop();

private:
    friend class TQRResourceFile;
    TQRResourceFile* fSaved;
    RestoreResourceChainTop* fOuter;
};

int32 QRCountResourceFileEntries() noexcept;
TQRResourceFileEntry* QRGetResourceFileEntry(int32 index) noexcept;
// The open file of a registry entry (see TQRResourceFileEntry::GetFile); null for an index
// outside the registry.
TQRResourceFile* QRGetResourceFileByIndex(int32 index, bool* wasOpen);
// Destroys every entry (application end).
void QRFreeOpenFileRegistry() noexcept;
