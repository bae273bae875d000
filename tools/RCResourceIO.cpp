/*
 * Turns a resource file into a list of TRCResource values and back. Reading opens the path, walks
 * the types and their resources by index, and copies each one out of its handle. Writing fills a
 * temporary file, closes it, reads it back with the same reader and compares the two lists before
 * it commits. The steps report failure by returning false with a text in error, most of it worded
 * by RCCodeText.
 */
#include "RCResourceIO.h"
#include "RCText.h"

#include "QRCountedPtr.h"
#include "QRException.h"
#include "QRFile.h"
#include "QRMemMgr.h"
#include "QRResource.h"
#include "QRResourceFile.h"
#include "QRSafeReplace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct TCodeText {
    int32 code;
    const char* text;
};
// A code that is not listed here still gets a message: RCCodeText then shows its number alone.
constexpr TCodeText kCodeTexts[] = {
    {kQRErrNotFound, "the file or folder was not found"},
    {kQRErrIO, "the file could not be read or written, or it is not a valid resource file"},
    {kQRErrEndOfData, "the file ends too early"},
    {kQRErrAccessDenied, "access was denied"},
    {kQRErrDiskFull, "the disk is full"},
    {kQRErrNoMemory, "not enough memory"},
    {kQRErrResourceMemory, "not enough memory for the resource data"},
    {kQRErrResourceExists, "the file already holds a resource of this type and id"},
};

// A file object on a command-line (UTF-8) path.
bool OpenFileObject(const std::string& path, TQRCountedPtr<TQRFileBase>& file, std::string& error)
{
    std::string native;
    size_t column;
    if (!RCUTF8ToNative(path, native, column)) {
        error = path + ": the path holds a character that Windows-1252 cannot hold";
        return false;
    }
    QRNewFile(file);
    int32 code = file->SetFullPath(TQRHeapString(native.data(), int32(native.size())), false);
    if (code != kQRNoError) {
        error = path + ": " + RCCodeText(code);
        return false;
    }
    return true;
}

// Every resource of the open file, in file order; path names the file in messages.
bool ReadResources(TQRFileBase* file, const std::string& path, std::vector<TRCResource>& resources, std::string& error)
{
    TQRResourceFile open(file, false, false);
    // A constructor can return no code, so success is asked for here and the reason is fetched
    // from GetOpenError.
    if (!open.IsOnChain()) {
        error = path + ": " + RCCodeText(open.GetOpenError());
        return false;
    }
    resources.clear();
    // Types and resources are numbered from 1, so both loops include the count itself: with three
    // types, t runs through 1, 2 and 3.
    for (int32 t = 1; t <= open.CountTypes(); ++t) {
        TQRFourCC type = 0;
        open.GetIndType(&type, t);
        for (int32 r = 1; r <= open.CountResources(type); ++r) {
            TQRResource* handle = nullptr;
            int32 code = open.GetIndResource(type, r, &handle, true);
            if (code != kQRNoError) {
                error = path + ": cannot read resource " + std::to_string(r) + " of type " +
                        RCTypeText(type) + ": " + RCCodeText(code);
                return false;
            }
            TRCResource resource;
            resource.type = type;
            resource.id = handle->GetID();
            resource.attributes = handle->GetAttributes();
            resource.named = handle->IsNamed();
            // Copying the name and the bytes can fail. The handle is released before the exception
            // goes on, so that this path gives up its reference just as the normal one does.
            try {
                resource.name.assign(handle->GetName().Buffer(), size_t(handle->GetName().GetByteLength()));
                resource.bytes.assign(handle->data, handle->data + handle->size);
            } catch (const TQRException&) {
                handle->Release();
                throw;
            }
            // The resource now owns copies of the name and the data, so it no longer depends on
            // the handle.
            handle->Release();
            resources.push_back(std::move(resource));
        }
    }
    open.Close();
    return true;
}

// Adds one resource to the open file as a changed entry, as every editor's save does.
int32 AddResource(TQRResourceFile& file, const TRCResource& resource)
{
    TQRString255 name;
    name.AssignBytes(resource.name.data(), int32(resource.name.size()));
    // The handle allocates its own block, so that nothing is left over when that fails.
    auto* handle = new TQRResource(nullptr, int32(resource.bytes.size()), resource.id, resource.type, name);
    // An empty vector may give a null data pointer, which memcpy must not be passed even for a
    // length of zero.
    if (!resource.bytes.empty())
        std::memcpy(handle->data, resource.bytes.data(), resource.bytes.size());
    handle->SetNamed(resource.named);
    // Attributes are set only once the file has accepted the handle. The changed bit goes in for
    // the save alone: RCWriteResourceFile compares what it reads back with the original
    // attributes, so a changed bit left in the file would make that comparison fail.
    int32 code = file.AddResource(handle);
    if (code == kQRNoError)
        code = handle->SetAttributes(uint8(resource.attributes | kQRResChanged));
    // The changed entry keeps the handle with its data until the file is written.
    handle->Release();
    return code;
}

// Creates the resource file, opens it and adds the resources in the order given, stopping at the
// first failure. The error texts name no path; RCWriteResourceFile puts it in front.
bool WriteFile(TQRFileBase* file, TQRFourCC type, const std::vector<TRCResource>& resources, std::string& error)
{
    int32 code = QRCreateResourceFile(file, kQRCreatorTarvolin, type);
    if (code != kQRNoError) {
        error = "cannot create the file: " + RCCodeText(code);
        return false;
    }
    TQRResourceFile open(file, true, false);
    if (!open.IsOnChain()) {
        error = "cannot open the new file: " + RCCodeText(open.GetOpenError());
        return false;
    }
    for (const TRCResource& resource : resources) {
        if ((code = AddResource(open, resource)) != kQRNoError) {
            error = "cannot add " + RCDescribe(resource) + ": " + RCCodeText(code);
            return false;
        }
    }
    // Close is called here rather than left to the destructor because it returns a code, and a
    // failed write must stop the caller before it commits.
    if ((code = open.Close()) != kQRNoError) {
        error = "cannot write the file: " + RCCodeText(code);
        return false;
    }
    return true;
}

} // namespace

std::string RCCodeText(int32 code)
{
    char number[16];
    // The cast makes a negative code print as its eight hex digits: -1 becomes 0xFFFFFFFF. With
    // the prefix and the ending null that takes 11 of the 16 bytes.
    std::snprintf(number, sizeof number, "0x%08X", uint32(code));
    for (const TCodeText& entry : kCodeTexts)
        if (entry.code == code)
            return std::string(entry.text) + " (" + number + ")";
    return std::string("error ") + number;
}

TQRFourCC RCFileTypeForPath(const std::string& path)
{
    auto endsWith = [&](const char* extension) {
        size_t n = std::strlen(extension);
        // A name must stand before the extension, so "out/a.dta" matches but ".dta" and "out/.dta"
        // do not. The comparison is case-sensitive: "a.DTA" does not match either.
        return path.size() > n && path.compare(path.size() - n, n, extension) == 0 && path[path.size() - n - 1] != '/';
    };
    if (endsWith(".dta"))
        return kRCTypeDataFile;
    if (endsWith(".rsr"))
        return kQRTypeResourceFile;
    return 0;
}

bool RCReadResourceFile(const std::string& path, std::vector<TRCResource>& resources, std::string& error)
{
    TQRCountedPtr<TQRFileBase> file;
    return OpenFileObject(path, file, error) && ReadResources(file.Get(), path, resources, error);
}

bool RCWriteResourceFile(const std::string& path, const std::vector<TRCResource>& resources, std::string& error)
{
    // The extension is checked before any file object is made, so a wrong name changes nothing on
    // disk.
    TQRFourCC type = RCFileTypeForPath(path);
    if (type == 0) {
        error = path + ": the file name must end in .rsr or .dta";
        return false;
    }
    TQRCountedPtr<TQRFileBase> file;
    if (!OpenFileObject(path, file, error))
        return false;
    // The new file is made beside the old one, which stays whole until the new one is complete
    // and has been read back: a failed or killed build leaves the old output.
    TQRSafeReplace replacement;
    int32 code = replacement.Begin(file->GetPathText());
    if (code != kQRNoError) {
        error = path + ": cannot " + (file->Exists() ? "replace" : "create") + " the file: " + RCCodeText(code);
        return false;
    }
    TQRFile* temporary = replacement.GetFilePointer().Get();
    if (!WriteFile(temporary, type, resources, error)) {
        error = path + ": " + error;
        return false;
    }
    std::vector<TRCResource> written;
    // The reader gets the temporary file but the final path, so its messages name the file the
    // user asked for.
    if (!ReadResources(temporary, path, written, error))
        return false;
    // The sizes are compared first because this form of std::equal reads as many elements from the
    // second list as the first one has. The order counts too: reading goes type by type, so a list
    // of A 1, B 1, A 2 would come back as A 1, A 2, B 1 and be refused. Callers must pass
    // resources of one type together, as sorting with RCResourceOrder does.
    if (written.size() != resources.size() ||
        !std::equal(written.begin(), written.end(), resources.begin(), RCSameResource)) {
        error = path + ": the file read back differs from the sources";
        return false;
    }
    if ((code = replacement.Commit()) != kQRNoError) {
        error = path + ": cannot write the file: " + RCCodeText(code);
        return false;
    }
    return true;
}
