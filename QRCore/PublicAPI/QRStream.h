// The byte streams behind every reader and writer. The base class turns values into decimal
// text and back; memory streams run over a block; binary streams use the big-endian layout of
// all binary resource data; the counting stream only counts. Streams never throw for their own
// failures: they raise the end or the error flag, which the caller tests.
#pragma once

#include "QRTypes.h"

class TQRString;

constexpr int32 kQRStreamEndOfData = 0x1;
constexpr int32 kQRStreamError = 0x2;

// Memory stream mode bits.
constexpr int32 kQRStreamRead = 0x1;
constexpr int32 kQRStreamWrite = 0x2;

// Seek origins.
constexpr int32 kQRSeekFromStart = 0;
constexpr int32 kQRSeekFromCurrent = 1;
constexpr int32 kQRSeekFromEnd = 2;

class TQRStream;
using TQRStreamManipulator = TQRStream& (*)(TQRStream&);

class TQRStream {
public:
    TQRStream() = default;
    TQRStream(const TQRStream&) = delete;
    TQRStream& operator=(const TQRStream&) = delete;
    // Frees the item blocks.
    virtual ~TQRStream();

    // The flags describe the last operation only: most operations clear both at their start.
    int32 GetFlags() const noexcept { return fFlags; }
    bool IsAtEnd() const noexcept { return (fFlags & kQRStreamEndOfData) != 0; }
    bool HasError() const noexcept { return (fFlags & kQRStreamError) != 0; }
    bool IsGood() const noexcept { return fFlags == 0; }
    void ClearFlags() noexcept { fFlags = 0; }
    void RaiseFlags(int32 flags) noexcept { fFlags |= flags; }

    int32 GetMode() const noexcept { return fMode; }
    // Bytes delivered by the last ReadBytes.
    int32 GetLastCount() const noexcept { return fLastCount; }
    // Decimal digits written after the point for doubles; 8 to begin with.
    int32 GetPrecision() const noexcept { return fPrecision; }
    void SetPrecision(int32 digits) noexcept { fPrecision = digits; }

    // The byte operations every stream implements.
    virtual int32 GetPosition() = 0;
    virtual void Seek(int32 offset, int32 origin) = 0;
    // Answers the number of bytes delivered.
    virtual int32 ReadBytes(void* buffer, int32 n) = 0;
    // One byte through ReadBytes; false (and the end flag) when none is left.
    virtual bool ReadChar(char& out);
    virtual void UnreadChar(char c) = 0;
    virtual void WriteBytes(const void* bytes, int32 n) = 0;
    // Text scanners read the unread bytes in place where a stream holds them in memory; the
    // base holds none (null), so every byte comes through ReadChar. SkipUnread steps over
    // count of those bytes and leaves the flags given.
    virtual const uint8* PeekUnread(int32& count) noexcept;
    virtual void SkipUnread(int32 count, int32 flags) noexcept;

    // Values: decimal text here, the binary layout in TQRBinaryStream.
    virtual TQRStream& Read(TQRStreamManipulator manipulator);
    // A quoted or bare word (ReadQuoted).
    virtual TQRStream& Read(TQRString& s);
    virtual TQRStream& Read(double& value);
    virtual TQRStream& Read(float& value);
    // The unsigned forms take an optional '-' only, the signed ones '+' or '-'.
    virtual TQRStream& Read(uint32& value);
    virtual TQRStream& Read(int32& value);
    virtual TQRStream& Read(uint16& value);
    virtual TQRStream& Read(int16& value);
    // The first character that is not a delimiter.
    virtual TQRStream& Read(char& c);
    virtual TQRStream& Read(uint8& c);
    // A word up to the next delimiter (ReadWord), kept within size bytes with its NUL.
    virtual TQRStream& Read(char* word, int32 size);

    virtual TQRStream& Write(TQRStreamManipulator manipulator);
    // The string quoted (WriteQuoted).
    virtual TQRStream& Write(const TQRString& s);
    virtual TQRStream& Write(double value);
    // Rounded to 6 decimals, then as a double.
    virtual TQRStream& Write(float value);
    virtual TQRStream& Write(uint32 value);
    virtual TQRStream& Write(int32 value);
    virtual TQRStream& Write(uint16 value);
    virtual TQRStream& Write(int16 value);
    virtual TQRStream& Write(char c);
    virtual TQRStream& Write(uint8 c);
    // The bytes of a NUL-terminated text, without the NUL.
    virtual TQRStream& Write(const char* text);

    // A string between double quotes (a backslash takes the next character literally) or a bare
    // word ending at a space, tab, CR or LF; at most 256 characters, kept within size bytes.
    virtual void ReadQuoted(char* buffer, int32 size);
    // A backslash before every backslash and double quote.
    virtual void WriteQuoted(const char* text);

    void SkipDelimiters();
    void ReadWord(char* buffer, int32 size);
    // Raw text output: the string's bytes in the file character set, unquoted.
    void WriteText(const TQRString& s);

    // Tagged data blocks attached to the stream (the tagged-text writer keeps its state here).
    // SetItem copies the bytes, replacing the block of an existing tag.
    void SetItem(int32 tag, const void* bytes, int32 n);
    // The block, or null.
    void* FindItem(int32 tag) noexcept;

protected:
    // The target of a seek (origin 2 counts back from the length); -1 for an unknown origin.
    static int64 SeekTarget(int32 position, int32 length, int32 offset, int32 origin) noexcept;
    void SetMode(int32 mode) noexcept { fMode = mode; }
    void SetLastCount(int32 n) noexcept { fLastCount = n; }

private:
    struct TItem {
        int32 tag;
        void* block;
    };

    // A bare word, or with quotes a string between double quotes, of at most limit bytes.
    void ReadText(char* buffer, int32 size, int32 limit, bool quotes);
    // Reads a decimal integer into 64 bits; false (and flags) without a digit.
    bool ReadDecimal(bool isSigned, int64& value);
    template <class T>
    TQRStream& ReadInteger(T& value);

    int32 fFlags = 0;
    int32 fMode = 0;
    int32 fLastCount = 0;
    int32 fPrecision = 8;
    TItem* fItems = nullptr;
    int32 fItemCount = 0;
};

// Writes CR LF.
TQRStream& QRWriteLineEnd(TQRStream& stream);

// A stream over a memory block: its own growing block, or a caller's.
class TQRMemoryStream : public TQRStream {
public:
    // An own block of 4096 bytes; its length is the block's size. The end flag is set.
    TQRMemoryStream();
    // Over the caller's bytes at once, as InitOnBuffer leaves it, with no own block made first.
    TQRMemoryStream(const void* bytes, int32 length, int32 mode);
    ~TQRMemoryStream() override;

    // Runs over the caller's bytes with the mode bits kQRStreamRead / kQRStreamWrite. No bytes,
    // or a length of 0 or less with the write bit, set the error flag and leave no block.
    // A length of 0 takes the length of the NUL-terminated text. Without the write bit the
    // bytes are never changed: writing sets the error flag.
    void InitOnBuffer(const void* bytes, int32 length, int32 mode);

    // An own block passes to the caller (free it with QRMemMgr::Free); the stream then refuses
    // writes. Take GetPosition first as the size of what was written.
    uint8* DetachData() noexcept;
    const uint8* GetData() const noexcept { return fStart; }
    // -1 once detached.
    int32 GetLength() const noexcept { return fLength; }

    int32 GetPosition() override;
    void Seek(int32 offset, int32 origin) override;
    int32 ReadBytes(void* buffer, int32 n) override;
    bool ReadChar(char& out) override;
    void UnreadChar(char c) override;
    void WriteBytes(const void* bytes, int32 n) override;
    const uint8* PeekUnread(int32& count) noexcept override;
    void SkipUnread(int32 count, int32 flags) noexcept override;

protected:
    // Called when a write would run past the end of a caller's block (needed is the end it
    // asks for); a subclass may make room with MoveBlock. This one sets the error flag.
    virtual void Overflow(int32 needed);
    // A new block from its start: an own block is freed. Null with length 0 is an empty stream.
    void ReplaceBlock(uint8* start, int32 length, bool owned, int32 mode) noexcept;
    // The same contents in a larger caller's block: the position stays.
    void MoveBlock(uint8* start, int32 length) noexcept;
    bool OwnsBlock() const noexcept { return fOwned; }
    // The furthest position written.
    int32 GetWrittenEnd() const noexcept { return fWrittenEnd; }

private:
    void FreeBlock() noexcept;

    uint8* fStart = nullptr;
    int32 fLength = 0;
    int32 fPosition = 0;
    int32 fWrittenEnd = 0;
    bool fOwned = false;
};

// The big-endian binary layout of every binary resource.
class TQRBinaryStream : public TQRMemoryStream {
public:
    TQRBinaryStream() = default;

    using TQRStream::Read;
    using TQRStream::Write;

    // A length-prefixed string: one count byte for the fixed forms below 256, else an int32.
    // Read strings are cut at the target's capacity; all their bytes are consumed.
    TQRStream& Read(TQRString& s) override;
    TQRStream& Read(double& value) override;
    TQRStream& Read(float& value) override;
    TQRStream& Read(uint32& value) override;
    TQRStream& Read(int32& value) override;
    TQRStream& Read(uint16& value) override;
    TQRStream& Read(int16& value) override;
    TQRStream& Read(char& c) override;
    TQRStream& Read(uint8& c) override;

    TQRStream& Write(const TQRString& s) override;
    TQRStream& Write(double value) override;
    TQRStream& Write(float value) override;
    TQRStream& Write(uint32 value) override;
    TQRStream& Write(int32 value) override;
    TQRStream& Write(uint16 value) override;
    TQRStream& Write(int16 value) override;
    TQRStream& Write(char c) override;
    TQRStream& Write(uint8 c) override;

    // A field of max + 1 bytes: a length byte, the text in the file character set, zeros.
    // Reading takes at most max bytes of text and always consumes the whole field. A max
    // above 255 reads and writes nothing.
    void ReadCountedField(int32 max, TQRString& s);
    void WriteCountedField(int32 max, const TQRString& s);

private:
    uint64 ReadBigEndian(int32 size);
    void WriteBigEndian(uint64 value, int32 size);
};

// A binary stream over a resource's bytes, a caller's bytes, or its own growing block.
class TQRResourceStream : public TQRBinaryStream {
public:
    // Its own growing block, for writing.
    TQRResourceStream() = default;
    // Reads the caller's bytes (exactly size of them; none is an empty stream).
    TQRResourceStream(const void* bytes, int32 size);
    // Over a resource handle's data (its data and size fields), which the stream remembers
    // without taking a reference. Mode kQRStreamRead reads the data; mode kQRStreamWrite writes
    // into a block of the stream's own, which Commit makes the handle's data. A null handle
    // sets the error flag.
    template <class THandle>
    TQRResourceStream(THandle* handle, int32 mode)
        : TQRResourceStream(handle ? &handle->data : nullptr, handle ? &handle->size : nullptr, mode)
    {
    }
    // Write mode: the handle's data and size become what was written (the old block is freed)
    // and the stream takes no more bytes. Answers 0, or 0x80010024 when there is nothing to
    // commit to.
    int32 Commit() noexcept;

private:
    TQRResourceStream(uint8** data, int32* size, int32 mode);
    void ReadOver(const void* bytes, int32 size);

    uint8** fHandleData = nullptr;
    int32* fHandleSize = nullptr;
};

// Writes nothing: counts what would be written, so that writers learn a size first.
class TQRCountingStream : public TQRStream {
public:
    TQRCountingStream() = default;

    int32 GetCount() const noexcept { return fLength; }

    int32 GetPosition() override;
    void Seek(int32 offset, int32 origin) override;
    // Reading sets the error flag.
    int32 ReadBytes(void* buffer, int32 n) override;
    void UnreadChar(char c) override;
    void WriteBytes(const void* bytes, int32 n) override;

private:
    int32 fPosition = 0;
    int32 fLength = 0;
};

// Small text helpers.
int32 QRStrLen(const char* text) noexcept;
// Answers the end of the copy (its NUL).
char* QRStrCopy(char* destination, const char* source) noexcept;
// The difference of the first differing bytes; 0 when one text ends first.
int32 QRStrComparePrefix(const char* a, const char* b) noexcept;
bool QRCharsEqualIgnoreCase(char a, char b) noexcept;
