// The binary display part: shows and edits a byte buffer one byte per cell, in rows, either as
// hex digits with row numbers or as characters. The hex window holds two over one buffer; each
// keeps its own selection and caret, and tells the window about edits and selection changes so
// that the window can keep the twin in step.
#pragma once

#include "GWCommand.h"
#include "GWLeafPart.h"
#include "GWTracker.h"
#include "QRFontSpec.h"
#include "QRString.h"
#include "QRTypes.h"

constexpr const char* kVLBinaryDisplayPartClassName = "TVLBinaryDisplayPart";

constexpr int32 kVLCmdBinarySelect = 23232;
constexpr int32 kVLCmdBinaryEdit = 23233;
// Sent to the next handler with the part as sender.
constexpr int32 kVLMsgBinaryEdited = 23261;
constexpr int32 kVLMsgBinaryUndone = 23262;
constexpr int32 kVLMsgBinarySelected = 23263;

constexpr int32 kVLBinaryHex = 0;
constexpr int32 kVLBinaryText = 1;

// Hex rows start their text here; the row numbers end before it, the divider lies at 17.
constexpr int32 kVLBinaryHexTextLeft = 20;
constexpr int32 kVLBinaryDividerX = 17;
// A row's text is a counted string: in hex two digits per byte and a space per two bytes.
constexpr int32 kVLBinaryMaxHexRow = 102;
constexpr int32 kVLBinaryMaxTextRow = 255;

// The one buffer of a hex window; its owner frees the block (QRMemMgr).
struct TVLByteBuffer {
    uint8* bytes = nullptr;
    uint32 length = 0;
    uint32 capacity = 0;
};

// ---- The row model, shared with the hex window and the fuzz program -------------------------
// Bytes per row for a width: at least 1, so that no row arithmetic divides by 0, and at most
// what a row's text holds. 0 while the font is not measured (character width 0).
int32 VLBinaryBytesPerRow(int32 mode, int32 width, float charWidth);
// The row's text: upper-case hex pairs with a space after every second byte but the last, or
// bytes 32 to 217 as themselves and others as "." (converted to native when a table is loaded).
void VLFormatBinaryRow(int32 mode, const uint8* bytes, int32 count, TQRString255& out);
// Column c's x from the row's text origin.
int32 VLBinaryColumnX(int32 mode, int64 column, float charWidth);
// The offset under a local point, not clamped.
int64 VLBinaryOffsetAt(int32 mode, const TQRPoint& point, int32 bytesPerRow, float charWidth, int32 rowHeight);
// Inserts at the offset, clamped to [0, length]; the block grows in steps of 20 bytes. False,
// with the buffer unchanged, when the block cannot grow.
bool VLInsertBytes(TVLByteBuffer& buffer, int64 offset, const uint8* bytes, uint32 count);
// Removes [offset, offset + count); a range past the length removes nothing.
void VLRemoveBytes(TVLByteBuffer& buffer, int64 offset, int64 count);

class TVLBinaryDisplayPart : public TGWLeafPart {
public:
    TVLBinaryDisplayPart();
    ~TVLBinaryDisplayPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TVLBinaryDisplayPart>& out);
    // The registry's maker.
    static void Create(TQRCountedPtr<TVLBinaryDisplayPart>& out) { New(out); }

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;
    bool DoIdle(int32 phase) override;
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    // With a buffer and measured rows, the part is as tall as its rows or its parent, whichever
    // is more; the bytes per row follow the new width.
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    bool HandleKeyDown(TQREvent& event) override;
    // Paste (1105); undo and redo go to the edit history when it is not the part's own.
    bool DoCommand(int32 command) override;
    void SetupMenus() override;
    // A done or redone edit sends 23261, an undone one 23262.
    void CountChange(int32 command) override;
    // Lets go of the shared history, whose steps hold the part.
    void Detach() override;

    void SetMode(int32 mode);
    int32 GetMode() const noexcept { return fMode; }
    // Shows the buffer (none: nothing but the field) and selects [0, 0], telling the window.
    void SetData(TVLByteBuffer* buffer);
    TVLByteBuffer* GetData() const noexcept { return fBuffer; }
    void GetSelection(uint32& start, uint32& end) const noexcept;
    // Clamped to [0, length], end raised to start; without a buffer [0, 0].
    void Select(int64 start, int64 end, bool endTypingRun, bool notify);
    void GetBytes(uint8*& bytes, uint32& length, uint32& capacity) const noexcept;
    void SetBytes(uint8* bytes, uint32 length, uint32 capacity);
    // The handler whose history takes the part's edits: the window gives both parts one, so
    // that undo in either part steps through the edits of both. None: the part's own.
    void SetEditHistory(TGWCommandHandler* history);
    TGWCommandHandler* GetEditHistory() noexcept { return fHistory ? fHistory.Get() : this; }
    void EndTypingRun() noexcept { fTypingRun = false; }
    bool IsTypingRunOpen() const noexcept { return fTypingRun; }

    const TQRFontSpec& GetDisplayFont() const noexcept { return fFont; }
    int32 GetBytesPerRow() const noexcept { return fBytesPerRow; }
    float GetCharWidth() const noexcept { return fCharWidth; }
    int32 GetRowHeight() const noexcept { return fRowHeight; }
    bool IsCaretOn() const noexcept { return fCaretOn; }
    // Where the byte's cell starts, in local coordinates.
    TQRPoint PointOf(int64 offset) const;
    int64 OffsetAt(const TQRPoint& point) const;
    // Measures the font on the port, as the first drawing does; posts the layout command.
    void Measure(TQRPort& port);
    // The bounds applied again, the given pixels taller, so that the height follows the rows;
    // the parent is told.
    void Relayout(int32 extraHeight);

private:
    int32 TextLeft() const noexcept { return fMode == kVLBinaryHex ? kVLBinaryHexTextLeft : 0; }
    void ComputeBytesPerRow();
    void DrawRow(TQRPort& port, int64 row, const TQRRect& bounds);
    void InvalidateRange(int64 start, int64 end);
    void InvalidateCaret();
    // Before a change: posts the edit command holding the bytes as they are, unless a typing
    // run is open.
    void BeginEdit();
    // The selection removed, then the bytes inserted at its start with the caret after them.
    void ReplaceSelection(const uint8* bytes, uint32 count);
    bool HandleHexDigit(int32 digit);
    bool Paste();
    // Message 8 for the selection; keepFar after a rightward or downward arrow.
    void ScrollIntoView(bool keepFar);

    TVLByteBuffer* fBuffer = nullptr;
    uint32 fStart = 0;
    uint32 fEnd = 0;
    TQRFontSpec fFont;
    int32 fBytesPerRow = 0;
    float fCharWidth = 0;
    float fCellWidth = 0;
    int32 fRowHeight = 0;
    TQRRGB48 fSelectionColor = {0, 0, 0xFFFF};
    int32 fMode = kVLBinaryHex;
    int32 fNibblePhase = 0;
    uint32 fBlinkStart = 0;
    bool fCaretOn = false;
    bool fTypingRun = false;
    TQRCountedPtr<TGWCommandHandler> fHistory;
};

// One run of edits: the bytes and selection as they were before it. Undo and redo exchange
// them with the part's, whole block, length and capacity together.
class TVLBinaryEditCommand final : public TGWCommand {
public:
    // Takes a copy of the part's bytes with the selection [start, start].
    TVLBinaryEditCommand(TVLBinaryDisplayPart* part, uint32 start);
    ~TVLBinaryEditCommand() override;

    void Undo() override;
    void Redo() override;

private:
    void Exchange();

    TQRCountedPtr<TVLBinaryDisplayPart> fPart;
    uint32 fStart;
    uint32 fEnd;
    uint8* fBytes = nullptr;
    uint32 fLength = 0;
    uint32 fCapacity = 0;
};

// Mouse selection: the press selects a caret at the anchor, a drag the bytes from the anchor to
// the byte under the mouse.
class TVLBinarySelectTracker final : public TGWTracker {
public:
    TVLBinarySelectTracker(TVLBinaryDisplayPart* part, TGWLeafPart* scrollPart, const TQRPoint& point);

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;

private:
    TQRCountedPtr<TVLBinaryDisplayPart> fPart;
    int64 fAnchor = 0;
};

// Re-applies the part's bounds one pixel taller once the font is measured, so that the bounds
// rule runs with the measurements.
class TVLBinaryLayoutCommand final : public TGWCommand {
public:
    explicit TVLBinaryLayoutCommand(TVLBinaryDisplayPart* part);
    void Do() override;

private:
    TQRCountedPtr<TVLBinaryDisplayPart> fPart;
};
