// File types: four-character type codes with a display name and the extensions that files of
// the type carry, read from 'FTYP' resources. One global list answers the file objects' type
// queries and the file dialogs' filters.
//
// A list's extension codes are three characters packed high byte first, lower-cased, the
// rest zero ('rsr' is 72 73 72 00). A file's own code keeps up to four characters, so every
// comparison between the two cuts the file's code to three.
#pragma once

#include "QRArray.h"
#include "QRFile.h"
#include "QROwnedPtr.h"
#include "QRString.h"
#include "QRTypes.h"

class TQRStream;

constexpr TQRFourCC kQRTypeFileTypes = 'FTYP';
constexpr TQRFourCC kQRTypeAnyFile = '****';
// 'FTYP' ids of the program's open types, of the resource documents' save dialog, and the
// framework's default.
constexpr int16 kQRFileTypesOpen = 11000;
constexpr int16 kQRFileTypesResourceSave = 200;
constexpr int16 kQRFileTypesDefault = 1000;

class TQRFileTypeEntry {
public:
    TQRFileTypeEntry();
    TQRFileTypeEntry(const TQRFileTypeEntry& other);
    TQRFileTypeEntry& operator=(const TQRFileTypeEntry& other);

    TQRFourCC GetType() const noexcept { return type; }
    void SetType(TQRFourCC code) noexcept { type = code; }
    // The code at the index, taken as unsigned 16-bit; 0 past the end.
    int32 GetExtension(uint32 index) const noexcept;
    // Appends the code unless it is there already.
    void AddExtension(int32 code);
    bool HasExtension(int32 code) const noexcept;

    TQRArray<int32> extensions;
    TQRFourCC type = 0;
    TQRString31 name;
    // 0 for every entry read from 'FTYP'; the dialogs' matching compares it.
    TQRFourCC creator = 0;
};

class TQRFileTypeList {
public:
    TQRFileTypeList();
    TQRFileTypeList(const TQRFileTypeList&) = delete;
    TQRFileTypeList& operator=(const TQRFileTypeList&) = delete;

    void RemoveAll() noexcept;
    // A copy of the entry is appended unless the list holds its type already.
    void Add(const TQRFileTypeEntry& entry);

    uint32 GetCount() const noexcept { return fEntries.GetCount(); }
    const TQRFileTypeEntry& GetAt(uint32 index) const noexcept { return *fEntries[index]; }

    const TQRFileTypeEntry* FindByType(TQRFourCC type) const noexcept;
    const TQRFileTypeEntry* FindByExtension(int32 code) const noexcept;
    // Every entry has the same creator (true for an empty list).
    bool HasSingleCreator() const noexcept;
    // Adds to out the entries that fit the file: with a creator group, those of that creator
    // listing the file's extension; with another type than '****', that type's entry; when
    // that gives nothing, every entry listing the extension.
    void FindMatching(TQRFileBase* file, TQRFourCC type, TQRFileTypeList& out) const;

private:
    TQRArray<TQROwnedPtr<TQRFileTypeEntry>> fEntries;
};

// Reads 'FTYP' id through the resource chain into the list; a missing resource leaves it as
// it was (the lookup's code is answered).
int32 QRLoadFileTypes(int16 id, TQRFileTypeList& list);
// The 'FTYP' reader. A short resource ends the reading; its incomplete entry is dropped.
void QRReadFileTypes(TQRStream& stream, TQRFileTypeList& list);

// The global list, made empty on first use; QRFreeFileTypes destroys it.
TQRFileTypeList* QRGetFileTypes();
void QRFreeFileTypes() noexcept;
// The type is a creator group of the dialogs' filter list. Groups exist only when the global
// list's entries carry more than one creator; a group is named by its creator code.
bool QRIsDialogFileType(TQRFourCC type) noexcept;
