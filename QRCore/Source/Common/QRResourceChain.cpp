/*
 * Links the open resource files into a search chain and keeps a registry of the paths opened
 * during the run. A file joins at the head, so lookups try the latest file first and follow fNext,
 * with QRGetResource turning to the fallback provider last. gOpenFiles lists open files whether or
 * not the head reaches them, which lets LeaveChain repair every pointer to a closing file.
 * Registry entries outlive their files and can reopen them by path.
 */
#include "QRResourceChain.h"

#include "QRException.h"
#include "QRFile.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

TQRResourceProvider* QRFallbackResourceProvider = nullptr;

namespace {

TQRResourceFile* QRResourceChainHead = nullptr;
// Every open file, reachable from the head or not, so that closing one can repoint any
// file whose next it was.
std::vector<TQRResourceFile*> gOpenFiles;
// The live scopes form a stack through fOuter, so that LeaveChain can reach each saved head.
RestoreResourceChainTop* gInnermostScope = nullptr;
// Every resource file opened during the run, in the order of first opening.
std::vector<std::unique_ptr<TQRResourceFileEntry>> QROpenFileRegistry;

// The absolute path with "//", "/./" and "/x/.." folded, so that one file has one entry.
std::string NormalizePath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        // A ".." at the root is ignored. "/a/./b//../c" becomes "/a/c". Only the text is folded,
        // so a path through a link gets an entry of its own.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string normal;
    for (const std::string& part : parts)
        normal += "/" + part;
    return normal.empty() ? "/" : normal;
}

int32 ParseCount(const uint8* bytes, uint32 size, uint32* count)
{
    // A string list starts with a two-byte count, so less data than that cannot be one.
    if (!bytes || size < 2)
        return kQRErrIO;
    *count = QRResourceBytes::Get16(bytes);
    return kQRNoError;
}

} // namespace

TQRResourceProvider::~TQRResourceProvider() = default;

int32 TQRResourceProvider::GetResource(TQRFourCC, int16, TQRResource** handle, bool)
{
    *handle = nullptr;
    return kQRErrResourceNotFound;
}

int32 TQRResourceFile::JoinChain()
{
    TQRHeapString path;
    fFile->GetPath(path);
    const std::string key = NormalizePath(std::string(path.Buffer(), size_t(path.GetByteLength())));
    auto entry = std::find_if(QROpenFileRegistry.begin(), QROpenFileRegistry.end(), [&](const auto& e) {
        return std::string(e->fPath.Buffer(), size_t(e->fPath.GetByteLength())) == key;
    });
    try {
        // Room is made before anything changes, so that adding the file below needs no memory once
        // the registry entry points at it.
        gOpenFiles.reserve(gOpenFiles.size() + 1);
        if (entry == QROpenFileRegistry.end()) {
            TQRHeapString keyText;
            keyText.AssignBytes(key.data(), int32(key.size()));
            QROpenFileRegistry.push_back(std::make_unique<TQRResourceFileEntry>(keyText));
            // The push_back may have moved the vector's storage, so the old iterator can't be
            // used.
            entry = QROpenFileRegistry.end() - 1;
        }
    } catch (const TQRException& e) {
        return e.GetCode();
    }
    fRegistryIndex = int32(entry - QROpenFileRegistry.begin());
    // The first instance open on a path keeps the entry; later ones share only its index.
    if (!(*entry)->fFile)
        (*entry)->fFile = this;
    gOpenFiles.push_back(this);
    fNext = QRResourceChainHead;
    QRResourceChainHead = this;
    fOnChain = true;
    return kQRNoError;
}

void TQRResourceFile::LeaveChain() noexcept
{
    // Closing B in the chain C, B, A makes A the next of C. fNext has to stay intact until the
    // head and the scopes are repointed too.
    for (TQRResourceFile* file : gOpenFiles)
        if (file->fNext == this)
            file->fNext = fNext;
    if (QRResourceChainHead == this)
        QRResourceChainHead = fNext;
    // Otherwise a scope would restore a closed file as the head when it ends.
    for (RestoreResourceChainTop* scope = gInnermostScope; scope; scope = scope->fOuter)
        if (scope->fSaved == this)
            scope->fSaved = fNext;
    // The file must have joined before, because the search result is erased without a check.
    gOpenFiles.erase(std::find(gOpenFiles.begin(), gOpenFiles.end(), this));

    // The index is -1 once QRFreeOpenFileRegistry has run, and there is no entry to update then.
    if (fRegistryIndex >= 0 && size_t(fRegistryIndex) < QROpenFileRegistry.size()) {
        TQRResourceFileEntry& entry = *QROpenFileRegistry[size_t(fRegistryIndex)];
        if (entry.fFile == this) {
            // Another instance open on the same path takes the entry over.
            auto other = std::find_if(gOpenFiles.begin(), gOpenFiles.end(), [this](TQRResourceFile* f) {
                return f->fRegistryIndex == fRegistryIndex;
            });
            entry.fFile = other == gOpenFiles.end() ? nullptr : *other;
        }
    }
    fNext = nullptr;
    fOnChain = false;
}

TQRResourceFile* QRGetResourceChainHead() noexcept
{
    return QRResourceChainHead;
}

void QRSetResourceChainHead(TQRResourceFile* file) noexcept
{
    // Null empties the chain; a file that isn't open leaves the head unchanged.
    if (!file || std::find(gOpenFiles.begin(), gOpenFiles.end(), file) != gOpenFiles.end())
        QRResourceChainHead = file;
}

void QRResetResourceChain() noexcept
{
    // The files stay open and listed, so each can still be made the head again, but alone.
    for (TQRResourceFile* file : gOpenFiles)
        file->fNext = nullptr;
    QRResourceChainHead = nullptr;
}

RestoreResourceChainTop::RestoreResourceChainTop() noexcept
    : fSaved(QRResourceChainHead), fOuter(gInnermostScope)
{
    gInnermostScope = this;
}

RestoreResourceChainTop::RestoreResourceChainTop(TQRResourceFile* head) noexcept
    : RestoreResourceChainTop()
{
    QRSetResourceChainHead(head);
}

RestoreResourceChainTop::~RestoreResourceChainTop()
{
    // Scopes must end in the reverse order of their creation, since each puts back the head and
    // the outer scope it found.
    QRResourceChainHead = fSaved;
    gInnermostScope = fOuter;
}

int32 QRGetResource(TQRFourCC type, int16 id, TQRResource** handle, bool load)
{
    *handle = nullptr;
    if (!QRResourceChainHead)
        return kQRErrResourceNotFound;
    int32 error = QRResourceChainHead->FindInChain(type, id, handle, load);
    // Only a missing resource goes to the fallback. Other errors, such as a failed read, are
    // returned as they are.
    if (error == kQRErrResourceNotFound && QRFallbackResourceProvider)
        return QRFallbackResourceProvider->GetResource(type, id, handle, load);
    return error;
}

int32 QRGetTopResource(TQRFourCC type, int16 id, TQRResource** handle, bool load)
{
    *handle = nullptr;
    if (!QRResourceChainHead)
        return kQRErrResourceNotFound;
    // Looks in the head file alone, with neither the rest of the chain nor the fallback.
    return QRResourceChainHead->GetResource(type, id, handle, load);
}

TQRResource* TQRResourceFile::FindStringList(int16 id, bool thisFileOnly)
{
    for (TQRResourceFile* file = this; file; file = thisFileOnly ? nullptr : file->fNext) {
        TQRResource* list = nullptr;
        // The error is dropped: a file whose list can't be loaded is passed over like one without
        // it. A list that is found carries a reference the caller must release.
        file->GetResource(kQRTypeStringList, id, &list, true);
        if (list)
            return list;
    }
    return nullptr;
}

int32 TQRResourceFile::GetIndString(TQRString& string, int16 id, int32 index, bool thisFileOnly)
{
    // Items are numbered from 1.
    if (index < 1)
        return kQRErrResourceNotFound;
    TQRResource* list = FindStringList(id, thisFileOnly);
    if (!list)
        return kQRErrResourceNotFound;
    const uint8* bytes = list->data;
    const uint32 size = uint32(list->size);
    uint32 count = 0;
    int32 error = kQRErrResourceNotFound;
    if (ParseCount(bytes, size, &count) == kQRNoError && count >= uint32(index)) {
        // Each item is a length byte and its text, after the two-byte count. With a first item of
        // 3 bytes, the second starts at 2 + 1 + 3 = 6.
        uint32 at = 2;
        for (int32 skip = 1; skip < index && at < size; ++skip)
            at += 1 + uint32(bytes[at]);
        // An item cut by the end of the data is as missing as one past the count.
        if (at < size && at + 1 + bytes[at] <= size) {
            string.AssignBytes(bytes + at + 1, bytes[at]);
            string.TranslateCharset(0);
            error = kQRNoError;
        }
    }
    // The text has been copied out by now; the list's bytes may go with this reference.
    list->Release();
    return error;
}

int32 TQRResourceFile::CountIndStrings(int32* count, int16 id, bool thisFileOnly)
{
    *count = 0;
    TQRResource* list = FindStringList(id, thisFileOnly);
    if (!list)
        return kQRErrResourceNotFound;
    uint32 n = 0;
    // This is the count as stored, not checked against the data, so GetIndString can still find an
    // item missing.
    const int32 error = ParseCount(list->data, uint32(list->size), &n);
    *count = int32(n);
    list->Release();
    return error;
}

int32 QRGetIndString(TQRString& string, int16 id, int32 index)
{
    if (!QRResourceChainHead || index < 1)
        return kQRErrResourceNotFound;
    return QRResourceChainHead->GetIndString(string, id, index, false);
}

int32 QRCountIndStrings(int32* count, int16 id)
{
    *count = 0;
    if (!QRResourceChainHead)
        return kQRErrResourceNotFound;
    return QRResourceChainHead->CountIndStrings(count, id, false);
}

void QRErrorText(int32 code, TQRString& string)
{
    // The result is ignored, and a code without a text leaves the string as it was.
    QRGetIndString(string, kQRErrorTextListID, QRErrorTextItem(code));
}

// Returns the open instance, or opens the file read-only from its stored path. When wasOpen comes
// back false and the result isn't null, the caller has a new file to dispose of, and that file is
// now the head of the chain; a RestoreResourceChainTop around the call puts the old head back.
TQRResourceFile* TQRResourceFileEntry::GetFile(bool* wasOpen)
{
    *wasOpen = fFile != nullptr;
    if (fFile)
        return fFile;
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    if (file->SetFullPath(fPath, false) != kQRNoError || !file->Exists())
        return nullptr;
    auto* opened = new TQRResourceFile(file.Get(), false, false);
    // The constructor reports a failed open only by leaving the file off the chain.
    if (!opened->IsOnChain()) {
        delete opened;
        return nullptr;
    }
    return opened;
}

int32 QRCountResourceFileEntries() noexcept
{
    return int32(QROpenFileRegistry.size());
}

TQRResourceFileEntry* QRGetResourceFileEntry(int32 index) noexcept
{
    if (index < 0 || size_t(index) >= QROpenFileRegistry.size())
        return nullptr;
    return QROpenFileRegistry[size_t(index)].get();
}

TQRResourceFile* QRGetResourceFileByIndex(int32 index, bool* wasOpen)
{
    *wasOpen = false;
    TQRResourceFileEntry* entry = QRGetResourceFileEntry(index);
    return entry ? entry->GetFile(wasOpen) : nullptr;
}

void QRFreeOpenFileRegistry() noexcept
{
    // Open files stay usable, but their indexes would point into an emptied registry, so
    // LeaveChain must find -1 instead. Entry pointers handed out earlier end with the clear.
    for (TQRResourceFile* file : gOpenFiles)
        file->fRegistryIndex = -1;
    QROpenFileRegistry.clear();
}
