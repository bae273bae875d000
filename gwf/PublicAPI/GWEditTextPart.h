// The text field: one line of editable text in a framed box, or several lines split by
// carriage returns. Besides plain text it holds an integer, a real number or a four-character
// code, with a range, decimals and measurement units; it checks the range and reports a
// violation in an alert, tells the handler chain when editing begins, ends and commits, feeds
// its value listeners and, when asked to, records each edit as an undoable command.
//
// Text is Windows-1252 with CR as the only line break; lines are never wrapped.
#pragma once

#include "GWCommand.h"
#include "GWLeafPart.h"
#include "GWPartSupport.h"
#include "GWTracker.h"
#include "QRColorRecord.h"
#include "QRString.h"
#include "QRToken.h"

#include <array>
#include <vector>

class TGWSpinArrowsPart;

constexpr const char* kGWEditTextPartClassName = "TGWEditTextPart";
constexpr TQRFourCC kGWTagEditTextPart = 'ETxt';
constexpr TQRFourCC kGWTagTextInfo = 'ETIn';

// Kinds of content.
constexpr int32 kGWTextKindText = 0;
constexpr int32 kGWTextKindInteger = 1;
constexpr int32 kGWTextKindReal = 2;
constexpr int32 kGWTextKindCode = 3;

// Justifications; any other value is left-aligned.
constexpr int32 kGWTextJustifyCenter = 2;
constexpr int32 kGWTextJustifyRight = 4;

// The texts of the range and unit alerts: ^0 "integer" or "real", ^1 the minimum, ^2 the
// maximum, ^3 the unit name or nothing; then the two words and the unit message.
constexpr int16 kGWEditTextStrings = 10003;
constexpr int32 kGWEditTextRangeMessage = 1;
constexpr int32 kGWEditTextIntegerWord = 2;
constexpr int32 kGWEditTextRealWord = 3;
constexpr int32 kGWEditTextUnitMessage = 4;
// Unit names, unit u at item u + 1.
constexpr int16 kGWUnitNameStrings = 12002;
// Item of 'STR#' 10001 naming the typing command in Undo and Redo.
constexpr int32 kGWTypingCommandName = 15;

constexpr int32 kGWCmdCut = 1103;
constexpr int32 kGWCmdCopy = 1104;
constexpr int32 kGWCmdPaste = 1105;
constexpr int32 kGWCmdTextSelection = 3000;
constexpr int32 kGWCmdTextReplace = 3001;

// Framework key codes the field takes.
constexpr int16 kGWKeyHome = 1;
constexpr int16 kGWKeyEnter = 3;
constexpr int16 kGWKeyEnd = 4;
constexpr int16 kGWKeyBackspace = 8;
constexpr int16 kGWKeyTab = 9;
constexpr int16 kGWKeyPageUp = 11;
constexpr int16 kGWKeyPageDown = 12;
constexpr int16 kGWKeyReturn = 13;
constexpr int16 kGWKeyFunction = 16;
constexpr int16 kGWKeyEscape = 27;
constexpr int16 kGWKeyLeft = 28;
constexpr int16 kGWKeyRight = 29;
constexpr int16 kGWKeyUp = 30;
constexpr int16 kGWKeyDown = 31;
constexpr int16 kGWKeyDelete = 127;

// The units a number may be shown in: 0 and 1 points, 2 picas, 3 inches, 4 feet, 5 miles,
// 6 mm, 7 cm, 8 m, 9 and 10 fixed factors.
constexpr int32 kGWUnitCount = 11;
// Only these units are recognised in typed text.
constexpr int32 kGWParsedUnitCount = 9;

// A resolution of 0 or less counts as 72 points per inch.
double GWPointsPerUnit(int32 unit, int32 resolution) noexcept;
// Points into the unit; with round, to three decimals (floor(x * 1000 + 0.5) / 1000).
double GWPointsToUnit(double points, int32 unit, int32 resolution, bool round) noexcept;
// Item unit + 1 of the unit names; empty when it cannot be loaded.
void GWGetUnitName(int32 unit, TQRString& out);
// The next spin value from v, d steps of a size that grows with |v|.
double GWSpinStep(double value, double d) noexcept;
// Half away from zero, clamped to the int32 range; NaN gives 0.
int32 GWRoundToInt32(double value) noexcept;

// What the field holds. Value unit and resolution are never stored.
class TGWTextInfo : public TQRTokenHandler {
public:
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // Each field only when it differs from its default ('TxtK' always).
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagTextInfo; }
    // Decimals into 0 to 15 and the resolution above 0.
    void Sanitize() noexcept;

    int32 kind = kGWTextKindText;  // 'TxtK'
    float minimum = 0.0f;          // 'TMin'
    float maximum = 100.0f;        // 'TMax'
    int32 textUnit = 0;            // 'TBmp'
    int32 valueUnit = 0;           // 0: points
    int32 resolution = 72;
    int32 maxLength = 255;  // 'MaxS': typing stops there, pasting does not
    int8 decimals = 2;      // 'TDec'
    int32 justification = 1;  // 'Just'
    float spacing = 0.0f;     // 'Spac', kept
    bool rangeCheck = false;  // 'Rang'
    bool units = false;       // 'Unit'
    bool multiLine = false;   // 'MLin'
    bool showUnit = true;     // 'ShUn'
};

// One line: [start, end], end being the closing CR or the text length; its measured width
// with the CR, -1 until the fit measures it.
struct TGWTextLine {
    uint32 start = 0;
    uint32 end = 0;
    int32 width = -1;
};

// The modifiers a key carries, by name.
struct TGWKeyModifiers {
    bool control = false;
    bool shift = false;
    bool alt = false;
};

// The range alert's four parameters.
using TGWRangeParams = std::array<TQRHeapString, 4>;

class TGWEditTextPart : public TGWLeafPart {
public:
    TGWEditTextPart();
    ~TGWEditTextPart() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWEditTextPart>& out);
    static void Create(TQRCountedPtr<TGWEditTextPart>& out) { New(out); }

    const char* GetClassName() const override;

    // ---- Values: every setter redraws ---------------------------------------------------------
    const TQRHeapString& GetText() const noexcept { return fText; }
    void GetStringValue(TQRString& out) const { out.Assign(fText); }
    void SetStringValue(const TQRString& text);
    int32 GetIntValue();
    void SetIntValue(int32 value);
    float GetRealValue();
    void SetRealValue(float value);
    int32 GetCodeValue();
    void SetCodeValue(int32 value);
    void SetCodeString(const TQRString& code);
    // The normal form of a code field's text; empty for other kinds.
    void GetCodeText(TQRString& out) const;
    void GetValue(void* out, TQRFourCC type) override;
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;

    void GetTextInfo(TGWTextInfo& out) const;
    void SetTextInfo(const TGWTextInfo& info);
    const TGWTextInfo& GetInfo() const noexcept { return fInfo; }

    // False for an invalid entry, after its alert when showAlert (the unit alert shows
    // whatever the flag says).
    bool Validate(bool showAlert, float* clamped = nullptr);
    // True when the number lies outside the range; the message, its parameters and the
    // clamped number are filled then.
    virtual bool CheckRange(TQRHeapString& message, TGWRangeParams& params, float* clamped);
    float GetCommittedValue() const noexcept { return fCommitted; }
    TGWPartSupport& GetValueListeners() noexcept { return fListeners; }
    bool HasUnrecognisedUnit() const noexcept { return fUnrecognisedUnit; }

    // ---- Selection and editing ----------------------------------------------------------------
    void GetSelection(uint32& start, uint32& caret, uint32& end) const noexcept;
    void SetSelection(uint32 start, uint32 caret, uint32 end) { SetSelectionAndShow(start, caret, end, true); }
    void SetSelectionAndShow(uint32 start, uint32 caret, uint32 end, bool redraw);
    void SelectAll(bool redraw);
    // [p, anchor] or [anchor, p] with the caret at p; word mode widens to whole words.
    void SetSelectionRange(uint32 anchor, uint32 p, bool wordMode);
    // The word around p: start to one past its end.
    void FindWord(uint32 p, uint32& start, uint32& end) const;
    void SetNotifyAlways(bool always) noexcept { fNotifyAlways = always; }
    void SetUndoable(bool undoable) noexcept { fUndoable = undoable; }
    bool IsUndoable() const noexcept { return fUndoable; }
    void SetFitToText(bool fit) noexcept { fFitToText = fit; }
    bool IsFitToText() const noexcept { return fFitToText; }
    void SetValidatesWithAlert(bool alert) noexcept { fValidateAlert = alert; }
    void SetSpinArrowsAlways(bool always) noexcept { fSpinAlways = always; }
    void SetBackground(const TQRIndexedColor& color) noexcept { fBackground = color; }
    int32 GetEditCount() const noexcept { return fEditCount; }
    bool IsCaretShown() const noexcept { return fCaretMode && fCaretPhase; }

    // A key as the framework codes it; answers whether the field took it.
    virtual bool HandleKey(int16 key, const TGWKeyModifiers& modifiers);
    bool HandleKeyDown(TQREvent& event) override;
    bool DoCommand(int32 command) override;
    void SetupMenus() override;
    bool IsTargetable() override;
    int32 GetResignRefusal() override;
    void TargetChanged(bool becameTarget) override;
    void CommandPerformed(int32 command) override;
    // Everything selected and drawn at once.
    void SelectContents();
    bool DoIdle(int32 phase) override;
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    void Detach() override;

    // The edit made by a replace command: the text from position on that equals remove goes,
    // insert takes its place; the selection follows.
    void ApplyReplace(uint32 position, const TQRString& remove, const TQRString& insert);
    // Edits since the value was last set or committed, as commands are done and undone.
    void AdjustEditCount(int32 delta) noexcept { fEditCount += delta; }

    // ---- Layout -------------------------------------------------------------------------------
    void RebuildLines(uint32 firstLine);
    // Lines from 1; false for 0 or beyond the last.
    bool GetLine(uint32 n, uint32& start, uint32& end) const noexcept;
    // The line holding the position (clamped to the length).
    uint32 FindLine(uint32 position, uint32& start, uint32& end) const noexcept;
    uint32 GetLineCount() const noexcept { return uint32(fLines.size()); }
    int32 GetLineHeight(TQRPort& port);
    // The line's box and its text's extent; with a range, narrowed to it.
    void GetLineRect(TQRPort& port, uint32 n, TQRRect& out, const uint32* from = nullptr, const uint32* to = nullptr);
    void GetCaretLine(TQRPort& port, TQRPoint& top, TQRPoint& bottom);
    uint32 PositionAt(TQRPort& port, const TQRPoint& point);
    void FitToText();
    void RevealCaret();
    void InvalidateCaret();
    void InvalidateRange(uint32 from, uint32 to);
    int32 GetFittedWidth() const noexcept { return fFittedWidth; }
    int32 GetFittedHeight() const noexcept { return fFittedHeight; }

    void Draw(TQRPort& port, const TQRRect& area) override;
    void SetTextStyle(const TQRFontSpec& style) override;
    void WindowShown(bool shown) override;
    bool HasCursorAt(const TQRPoint& point, uint32 modifiers) override;
    void SetBounds(const TQRRect& bounds, bool invalidate, bool notify) override;
    int32 TakeClick(const TQRPoint& point, uint32 modifiers) override;
    void AdjustCursor(const TQRPoint& point, uint32 modifiers) override;

    // ---- Spin arrows --------------------------------------------------------------------------
    void ShowSpinArrows();
    void HideSpinArrows(bool redraw);
    // The value set and validated without an alert, then drawn at once.
    void SpinStep(float value);
    TGWSpinArrowsPart* GetSpinArrows() const noexcept { return fSpinArrows.Get(); }
    // Sends message 5: the commit at the end of a spin gesture.
    void CommitSpin() { NotifyActivated(); }

    // ---- Stream -------------------------------------------------------------------------------
    void FinishLoading() override;
    void AfterRead(TQRStream& stream) override;
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagEditTextPart; }

protected:
    // Runs last when the field gains or loses the target; nothing here. The slider's entry
    // field tells its slider.
    virtual void TargetChangeDone(bool becameTarget);

private:
    // Everything a value set does once the text is known.
    void ApplyText(const TQRString& text);
    // The number without a unit name, and the unit the text names (-1: none).
    void StripUnit(TQRString& number, int32& unit);
    double ParseNumber(const TQRString& text) const;
    // The number in the text as a real, from the unit it names into the value unit.
    double ReadReal();
    int32 ReadInt();
    bool ShowValidationAlert(const TQRString& message);
    void BeginEdit();
    void EndEdit();
    // Message 15 to the listeners with the value after a key.
    void FeedListeners();
    float DataScale() const noexcept;
    // Replaces [start, end) by the text, recording the edit as a command or an edit count;
    // the caret goes after the text.
    void Replace(uint32 start, uint32 end, const TQRString& text);
    void MoveCaret(const TGWKeyModifiers& modifiers, uint32 position);
    bool CollapseAtEdge(const TGWKeyModifiers& modifiers);
    uint32 WordLeft(uint32 from) const noexcept;
    uint32 WordRight(uint32 from) const noexcept;
    uint32 VerticalMove(bool down);
    uint32 PageMove(bool down);
    bool TypeChar(uint8 c);
    bool AcceptsChar(uint8 c, uint32 start, uint32 end, const TQRString& text, bool beep) const;
    bool Copy();
    bool Cut();
    bool Paste();
    // The field's port: its drawing port, else the measuring port.
    TQRPort* MeasurePort(TQRPortPtr& holder);
    void DrawText(TQRPort& port, const TQRRect& area);
    void DrawLineSegments(TQRPort& port, uint32 n);
    void DrawSegment(TQRPort& port, uint32 n, uint32 from, uint32 to, bool selected);
    void OutlineSelection(TQRPort& port);
    TQRRGB48 BackgroundColor() const noexcept;
    // The lines' text from a to b as a string.
    void Slice(uint32 a, uint32 b, TQRHeapString& out) const;
    float MeasureRange(TQRPort& port, uint32 a, uint32 b);

    TGWPartSupport fListeners;
    float fCommitted = 0.0f;
    bool fUnrecognisedUnit = false;
    TGWTextInfo fInfo;
    TQRHeapString fText;
    uint32 fStart = 0;
    uint32 fEnd = 0;
    uint32 fCaret = 0;
    bool fCaretPhase = false;
    uint32 fBlinkTick = 0;
    bool fCaretMode = false;
    int32 fFittedWidth = 0;
    int32 fFittedHeight = 0;
    int32 fColumn = -1;
    bool fFitToText = false;
    bool fNotifyAlways = false;
    bool fUndoable = false;
    int32 fEditCount = 0;
    bool fSpinEnabled = true;
    bool fValidateAlert = true;
    bool fAlertShowing = false;
    bool fFitted = false;
    bool fSpinShown = false;
    bool fSpinAlways = false;
    TQRCountedPtr<TGWSpinArrowsPart> fSpinArrows;
    TQRIndexedColor fBackground = {{0, 0, 0}, 19};
    std::vector<TGWTextLine> fLines;
    // Scratch for measuring, so that a keystroke allocates nothing per line.
    TQRHeapString fScratch;
};

// While it lives, the part (when it is a field that fits its text) takes exactly the bounds it is
// given, not its parent's size: bounds recorded elsewhere, of a part lifted, dropped, moved or put
// back, are set as they were recorded.
class TGWExactBoundsScope {
public:
    explicit TGWExactBoundsScope(TGWLeafPart& part) noexcept;
    ~TGWExactBoundsScope();
    TGWExactBoundsScope(const TGWExactBoundsScope&) = delete;
    TGWExactBoundsScope& operator=(const TGWExactBoundsScope&) = delete;

private:
    TGWEditTextPart* fField = nullptr;
};

// Selects by dragging: characters, words (a double click), or extending (Shift).
class TGWTextSelectionTracker final : public TGWTracker {
public:
    static constexpr int32 kModeCharacters = 1;
    static constexpr int32 kModeWords = 2;
    static constexpr int32 kModeExtend = 8;

    TGWTextSelectionTracker(TGWEditTextPart& field, const TQRPoint& start, int32 mode);
    ~TGWTextSelectionTracker() override;

    TGWCommand* TrackMouse(int32 phase, TQRPoint& anchor, TQRPoint& previous, TQRPoint& current,
                           bool changed) override;
    void DrawFeedback(int32 phase, const TQRPoint& anchor, const TQRPoint& previous, const TQRPoint& current,
                      bool changed, bool show) override;

private:
    uint32 PositionOf(const TQRPoint& point);

    TQRCountedPtr<TGWEditTextPart> fField;
    int32 fMode;
    uint32 fAnchor = 0;
    uint32 fWordStart = 1;
    uint32 fWordEnd = 1;
};

// One edit of a field's text, made before the command is: Do only arranges the two texts,
// so that the first is the one now standing at the position.
class TGWTextReplaceCommand final : public TGWCommand {
public:
    TGWTextReplaceCommand(TGWEditTextPart& field, uint32 position, const TQRString& inserted,
                          const TQRString& replaced);
    ~TGWTextReplaceCommand() override;

    void Do() override;
    // The text standing at the position gives way to the other; undo runs the same.
    void Redo() override;
    void Undo() override;
    void GetName(TQRString& out) override;

private:
    uint32 fPosition;
    TQRHeapString fStanding;
    TQRHeapString fOther;
    TQRCountedPtr<TGWEditTextPart> fField;
};
