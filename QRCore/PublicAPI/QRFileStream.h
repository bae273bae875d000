// A buffered stream on a file object.
#pragma once

#include "QRFile.h"
#include "QROwnedPtr.h"
#include "QRStream.h"

// File stream modes: the file's access bits (kQRFileRead, kQRFileWrite), and these.
constexpr int32 kQRFileNoCreate = 0x40;
// Keeps the file object's own access mode.
constexpr int32 kQRFileKeepMode = 32;
// The buffer every file stream of the system uses.
constexpr int32 kQRFileStreamBufferSize = 0x7F00;

class TQRFileStream : public TQRStream {
public:
    // Sets the file's access mode (unless kQRFileKeepMode) and opens it: a missing file is
    // created when the mode writes and has no kQRFileNoCreate. created, when given, tells
    // whether it was. A failure raises the error flag; GetResult answers its code.
    TQRFileStream(TQRFileBase& file, int32 mode, int32 bufferSize = kQRFileStreamBufferSize, bool* created = nullptr);
    TQRFileStream(const TQRString& path, int32 mode, int32 bufferSize = kQRFileStreamBufferSize,
                  bool* created = nullptr);
    // Flushes as a last resort and closes the file: writers call Close first to learn the result.
    ~TQRFileStream() override;

    int32 Open(TQRFileBase& file, int32 bufferSize, bool* created);
    int32 OpenPath(const TQRString& path, int32 mode, int32 bufferSize, bool* created);
    // Writes what the buffer holds; answers 0 or the code of the first failure since opening.
    int32 Flush();
    // Flush, then close the file; the stream takes no more bytes.
    int32 Close();
    int32 GetResult() const noexcept { return fResult; }
    TQRFileBase* GetFile() const noexcept { return fFile.Get(); }

    int32 GetPosition() override;
    // Beyond the length sets the end flag; a negative target the error flag.
    void Seek(int32 offset, int32 origin) override;
    // A read at or past the length sets the end flag, never the error flag.
    int32 ReadBytes(void* buffer, int32 n) override;
    bool ReadChar(char& out) override;
    void UnreadChar(char c) override;
    void WriteBytes(const void* bytes, int32 n) override;

    // A path stored relative to the folder of the stream's own file (QRMakeRelativePath).
    void WritePath(const TQRString& path);
    void ReadPath(TQRString& path);

private:
    int64 Position() const noexcept { return fBufferOffset + fIndex; }
    void Fail(int32 code) noexcept;
    // Writes the buffer when it holds unwritten bytes; false on failure.
    bool FlushBuffer();
    // The buffer starts over at a file offset, empty.
    bool MoveBuffer(int64 offset);
    // Fills the buffer at its offset with what the file holds there.
    bool LoadBuffer();

    TQRCountedPtr<TQRFileBase> fFile;
    TQROwnedBlock fBlock;
    uint8* fBuffer = nullptr;
    int32 fBufferSize = 0;
    int32 fValid = 0;
    int32 fIndex = 0;
    int64 fBufferOffset = 0;
    int64 fLength = 0;
    bool fDirty = false;
    bool fLoaded = false;
    bool fOpen = false;
    int32 fResult = 0;
};

// Relative paths: a path in the folder of the base file becomes ':' and its name; each further
// leading ':' climbs one folder; '/' in the rest is written as ':'. A path with a ':' of its
// own, or none in common with the base, is kept as it is. Exact comparison.
void QRMakeRelativePath(const TQRString& path, TQRString& out, const TQRString& baseFilePath);
void QRResolveRelativePath(const TQRString& stored, TQRString& out, const TQRString& baseFilePath);
