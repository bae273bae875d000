// The document whose data lives in one file: it reads its content when opened, saves into
// its file, under a new name or as a copy, reverts to the saved file, and can hold a
// temporary file that goes when the document closes. Its saver holds the file and does the
// file work; a concrete document supplies the content through the stream hooks.
//
// Every save replaces the file safely: the content goes into a new temporary file beside the
// target, which replaces the target only once it is complete and on disk. A save that fails
// at any step leaves the file as it was and the document as it was, still modified.
#pragma once

#include "GWDocument.h"
#include "QRFile.h"

#include <memory>

class TGWFileDocument;
class TQRFileTypeList;

// 'STR#' 10005 entry 13 answered with this cancels the save of a locked file.
constexpr int32 kGWLockedFileCancel = 1;

class TGWFileDocumentSaver {
public:
    // A new blank file object when none is given.
    TGWFileDocumentSaver(TGWFileDocument& document, TQRFileBase* file);
    TGWFileDocumentSaver(const TGWFileDocumentSaver&) = delete;
    TGWFileDocumentSaver& operator=(const TGWFileDocumentSaver&) = delete;
    // Closes the file.
    virtual ~TGWFileDocumentSaver();

    // Tied to a file, and it is the same file.
    virtual bool IsForFile(TQRFileBase& file);
    // Reads the content from the file (the document reads the file object itself when it
    // handles it); the file is closed afterwards, also on failure.
    virtual void Open(TQRFourCC fileType);
    // The content through a reading file stream.
    virtual void Load(TQRFourCC fileType);
    virtual void CloseFile();
    // Asks for a name when asked to, checks a locked file with the user, writes through a
    // safe replacement and, unless it is a copy, ties the document to the file saved.
    virtual void Save(int32 command, bool askName, bool copy);
    // The document's content into a temporary file beside the target, which then replaces
    // the target: any failure leaves the target as it was and no temporary file behind.
    virtual void SafeWrite(TQRFileBase& target, TQRFourCC type, int32 command);

    bool HasFile() const noexcept { return fHasFile; }
    TQRFileBase* GetFile() const noexcept { return fFile.Get(); }
    void CopyFile(TQRCountedPtr<TQRFileBase>& out) const { out = fFile; }
    // Another file closes the current one and is not yet tied (HasFile false).
    void SetFile(TQRFileBase* file);
    void GetFileName(TQRString& out) const;
    void SetFilePath(const TQRString& path);

    // A name beside the file: its name without the four characters from its last '.' on,
    // cut to its last 250 characters, + ".tmp". A naming rule only: no save writes a file of
    // this name. A null file throws -1.
    static void MakeTempName(const TQRFileBase* file, TQRString& out);

private:
    TGWFileDocument& fDocument;
    TQRCountedPtr<TQRFileBase> fFile;
    bool fHasFile = false;
};

class TGWFileDocument : public TGWDocument {
public:
    // The file type is the application's default; the saver holds the file given, or a
    // blank one.
    explicit TGWFileDocument(TQRFileBase* file = nullptr);
    // The temporary file and the saver go.
    ~TGWFileDocument() override;

    virtual std::unique_ptr<TGWFileDocumentSaver> MakeSaver(TQRFileBase* file);
    // True makes a save keep the old file, like 1033.
    virtual bool ForcesCopy(int32 command, TQRFourCC type);
    // True makes OpenFile read the file and then let go of it.
    virtual bool OpensAsCopy(int32 kind);
    // Hook: before the content is written to the chosen file.
    virtual void PrepareWrite(int32 command, TQRFileBase& file, TQRFourCC type, bool copy);
    // The content into the file: the file object itself when the document handles it, else a
    // writing file stream; the stream is flushed and closed, its failures thrown.
    virtual void WriteFile(TQRFileBase& file, TQRFourCC type, int32 command);
    // Hook: the written file, before it replaces the target.
    virtual void AfterWrite(TQRFileBase& file, TQRFourCC type, int32 command);
    // Whether the save chooser asks about a name without a proper extension: false.
    virtual bool ConfirmsSaveName(int32 code, const TQRString& name);
    // Clean, and named after the file when the name differs.
    virtual void FileSaved(const TQRString& name);
    // Hook: the types the save chooser offers.
    virtual void FillSaveTypes(int32 command, TQRFileTypeList& list);
    virtual void GetSaveTypes(int32 command, TQRFileTypeList& list, TQRFourCC& type);
    // The save chooser's options: 2 accepts for code 1, else 1.
    virtual int32 DialogTypeHook(int32 code);
    // Hook before a save or a revert; answers 0.
    virtual int32 CheckFile(int16 listID, int32 index, int32 flag);
    virtual void CloseFile();
    TGWFileDocumentSaver* GetSaver() const noexcept { return fSaver.get(); }
    // True lets the document read and write the file object itself instead of a stream.
    virtual bool HandlesFileItself(int32 mode, TQRFourCC type);
    // Hooks for the content.
    virtual void WriteContent(TQRStream& stream, TQRFourCC type, int32 command);
    virtual void WriteFileItself(TQRFileBase& file, TQRFourCC type);
    // Reads one string and drops it.
    virtual void ReadContent(TQRStream& stream, TQRFourCC type);
    virtual void ReadFileItself(TQRFileBase& file, TQRFourCC type);
    virtual void SetFileType(int32 command, TQRFourCC type);
    TQRFourCC GetFileType() const noexcept { return fFileType; }
    // The saver's file, when it has one, is deleted.
    virtual void DeleteFile();
    // The temporary file is deleted (never the file the document is tied to) and the flag
    // goes off.
    virtual void DeleteTemporaryFile();

    // ---- Replaced document operations --------------------------------------------------------
    bool IsForFile(TQRFileBase& file) override;
    void OpenFile(int32 kind, bool asCopy) override;
    // 1030 save, 1031 save before closing, 1032 save as, 1033 save a copy.
    void DoFileCommand(int32 command) override;
    void Close() override;
    // Reads the file again and marks the document clean; a missing file is 0x80017536.
    void Revert() override;
    // Revert (1034) only with a file. A closed document answers no file and refuses to save
    // or revert (0x80010005).
    void SetupMenus() override;
    // On: the saver's file becomes the temporary file and leaves the recent files (0x80010005
    // without a file). Off: the temporary file object goes.
    void SetTemporary(bool temporary) override;

private:
    friend class TGWFileDocumentSaver;

    // The temporary file and the saver go.
    void DropFiles();
    // 0x80010005 once the document is closed.
    TGWFileDocumentSaver& Saver();

    TQRFourCC fFileType = kQRAnyType;
    std::unique_ptr<TGWFileDocumentSaver> fSaver;
    TQRCountedPtr<TQRFileBase> fTemporaryFile;
};
