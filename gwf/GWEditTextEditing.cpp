// Editing a text field: keys and the characters it refuses, the caret and its blink, mouse
// selection, the clipboard and the undoable replace command.
#include "GWApplication.h"
#include "GWApplicationInterface.h"
#include "GWClipboard.h"
#include "GWDocument.h"
#include "GWEditTextPart.h"
#include "GWMessages.h"
#include "GWSpinArrowsPart.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRMenuBase.h"
#include "QRPlatformEvent.h"
#include "QRResourceChain.h"
#include "QRSystemServices.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "gwf\\GWEditTextPart";

constexpr uint32 kBlinkPeriod = 64;
constexpr uint32 kBlinkShown = 32;
constexpr uint32 kBeepLength = 10;
constexpr int32 kIBeamCursor = 1;

// Filter flags of the numeric kinds.
constexpr int32 kFilterDigitsOnly = 1;
constexpr int32 kFilterNoPlus = 4;
constexpr int32 kFilterNoSeparator = 8;

constexpr uint8 kCR = 13;
constexpr uint8 kLF = 10;

bool IsBlank(uint16 c) noexcept
{
    return c == ' ' || c == '\t';
}

bool IsBreak(uint16 c) noexcept
{
    return IsBlank(c) || c == kCR;
}

TGWKeyModifiers ModifiersOf(const TQREvent& event) noexcept
{
    TGWKeyModifiers m;
    m.control = event.modifiers[kQRModifierControl] != 0;
    m.shift = event.modifiers[kQRModifierShift] != 0;
    m.alt = event.modifiers[kQRModifierOption] != 0;
    return m;
}

// CR LF and LF become CR: lines split on CR alone.
void ImportLineEnds(TQRString& text)
{
    TQRHeapString out;
    const int32 length = text.GetByteLength();
    for (int32 i = 0; i < length; ++i) {
        const uint8 c = uint8(text.Buffer()[i]);
        // c still holds the CR when the LF is skipped, so one CR is appended: the four bytes a,
        // CR, LF, b become a, CR, b.
        if (c == kCR && i + 1 < length && uint8(text.Buffer()[i + 1]) == kLF)
            ++i;
        out.AppendChar(c == kLF ? kCR : c);
    }
    text.Assign(out);
}

void ExportLineEnds(const TQRString& text, TQRString& out)
{
    out.AssignCString("");
    const int32 length = text.GetByteLength();
    for (int32 i = 0; i < length; ++i) {
        const uint8 c = uint8(text.Buffer()[i]);
        out.AppendChar(c);
        if (c == kCR)
            out.AppendChar(kLF);
    }
}

// Throws when there is no application or no clipboard, so callers, SetupMenus among them, need no
// null check.
IGWClipboard& Clipboard()
{
    TGWApplication* application = GetApplication();
    IGWClipboard* clipboard = application ? application->GetClipboard() : nullptr;
    if (!clipboard)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    return *clipboard;
}

} // namespace

// ---- Selection ---------------------------------------------------------------------------------

void TGWEditTextPart::GetSelection(uint32& start, uint32& caret, uint32& end) const noexcept
{
    start = fStart;
    caret = fCaret;
    end = fEnd;
}

// Positions past the end are clamped, start first because it is the lower bound for end: with 5
// bytes, start 7 and end 3 both become 5. Only the stretches between old and new edges are
// invalidated, so extending 2..4 to 2..9 redraws 4..9 alone.
void TGWEditTextPart::SetSelectionAndShow(uint32 start, uint32 caret, uint32 end, bool redraw)
{
    const uint32 length = uint32(fText.GetByteLength());
    start = std::min(start, length);
    end = std::clamp(end, start, length);
    caret = std::min(caret, length);
    // Cut and Copy depend on there being a selection, so the menus go stale only when it turns
    // empty or stops being empty.
    if ((fStart == fEnd) != (start == end))
        if (IGWApplication* application = GWGetCurrentApplication())
            application->InvalidateMenus();
    const uint32 oldStart = fStart;
    const uint32 oldEnd = fEnd;
    const uint32 oldCaret = fCaret;
    const bool caretShown = fCaretMode && fCaretPhase;
    fStart = start;
    fEnd = end;
    fCaret = caret;
    if (GetPlatformWindow()) {
        RevealCaret();
        if (redraw) {
            if (oldStart != start)
                InvalidateRange(std::min(oldStart, start), std::max(oldStart, start));
            if (oldEnd != end)
                InvalidateRange(std::min(oldEnd, end), std::max(oldEnd, end));
            if (oldCaret != caret && caretShown) {
                // InvalidateCaret works on fCaret, so the old position is put back for the call to
                // wipe the caret from where it was.
                const uint32 now = fCaret;
                fCaret = oldCaret;
                InvalidateCaret();
                fCaret = now;
            }
        }
    }
    // Caret mode needs both an empty selection and this field being the current target; the phase
    // starts as shown.
    fCaretPhase = fCaretMode = start == end;
    if (fCaretMode && !IsCurrentTarget())
        fCaretMode = false;
    if (redraw && fCaretMode && GetPlatformWindow())
        InvalidateCaret();
}

void TGWEditTextPart::SelectAll(bool redraw)
{
    const uint32 length = uint32(fText.GetByteLength());
    SetSelectionAndShow(0, length, length, redraw);
}

void TGWEditTextPart::SelectContents()
{
    SelectAll(true);
    DrawNow(false, nullptr);
}

// Finds the word around p, with only a space or CR as a break, so a tab counts as part of a word
// here. In the text ab cd, p 1 gives 0..2, p 2 on the space gives the following word 3..5, and p 5
// at the end gives 3..5 too.
void TGWEditTextPart::FindWord(uint32 p, uint32& start, uint32& end) const
{
    const auto isBreak = [this](uint32 i) {
        const uint16 c = fText.CharAt(int32(i));
        return c == ' ' || c == kCR;
    };
    const uint32 length = uint32(fText.GetByteLength());
    p = std::min(p, length);
    // One past the word's last character: the first break after p.
    uint32 e = std::min(p + 1, length);
    while (e < length && !isBreak(e))
        ++e;
    // One past the nearest break at or before p.
    uint32 s = std::min(p, length == 0 ? 0 : length - 1) + 1;
    while (s > 0 && !isBreak(s - 1))
        --s;
    if (length == 0)
        s = 0;
    // A break followed by another break or by the end of the text has no word after it, so the
    // break itself is taken: for an a and a space, p 1 gives e 2 and s 2, and s drops to 1. Empty
    // text yields 0..0.
    if (e == 0 || e - 1 < s)
        s = e == 0 ? 0 : e - 1;
    start = s;
    end = e;
}

// The anchor stays fixed while p moves and carries the caret. In word mode p is pushed outward to
// the edge of its word, so anchor 0 and p 4 in ab cd select 0..5.
void TGWEditTextPart::SetSelectionRange(uint32 anchor, uint32 p, bool wordMode)
{
    uint32 start = anchor;
    uint32 end = p;
    if (p < anchor) {
        if (wordMode) {
            uint32 ws = 0, we = 0;
            FindWord(p, ws, we);
            p = ws;
        }
        start = p;
        end = anchor;
    } else if (wordMode) {
        uint32 ws = 0, we = 0;
        FindWord(p, ws, we);
        p = end = we;
    }
    if (start == fStart && end == fEnd && p == fCaret)
        return;
    SetSelectionAndShow(start, p, end, true);
    TQRRect pending = {0, 0, -1, -1};
    InvalidateRectUpward(pending);
}

// ---- Keys --------------------------------------------------------------------------------------

void TGWEditTextPart::MoveCaret(const TGWKeyModifiers& modifiers, uint32 position)
{
    if (modifiers.shift) {
        // The anchor is the end opposite the caret, so the selection can turn over: 2..6 with the
        // caret at 6, moved to 1, becomes 1..2 with the caret at 1.
        const uint32 anchor = fCaret == fEnd ? fStart : fEnd;
        SetSelectionAndShow(std::min(anchor, position), position, std::max(anchor, position), true);
        return;
    }
    fBlinkTick = QRTickCount();
    SetSelectionAndShow(position, position, position, true);
}

// Serves keys that have no room to move: without Shift the selection shrinks to the caret, with
// Shift it stays.
bool TGWEditTextPart::CollapseAtEdge(const TGWKeyModifiers& modifiers)
{
    if (fStart != fEnd && !modifiers.shift)
        SetSelectionAndShow(fCaret, fCaret, fCaret, true);
    return true;
}

// Crosses at most one line end, then blanks, then the word. In ab, two spaces, cd, it goes from 6
// to 4 and from 4 to 0.
uint32 TGWEditTextPart::WordLeft(uint32 from) const noexcept
{
    uint32 p = from;
    if (p > 0 && fText.CharAt(int32(p - 1)) == kCR)
        --p;
    while (p > 0 && IsBlank(fText.CharAt(int32(p - 1))))
        --p;
    while (p > 0 && !IsBreak(fText.CharAt(int32(p - 1))))
        --p;
    return p;
}

// Skips the blanks after the word rather than before it, landing on the start of the next one: in
// ab, two spaces, cd, 0 goes to 4. A CR stops it, and the next call steps over that CR.
uint32 TGWEditTextPart::WordRight(uint32 from) const noexcept
{
    const uint32 length = uint32(fText.GetByteLength());
    uint32 p = from;
    if (p < length && fText.CharAt(int32(p)) == kCR)
        ++p;
    while (p < length && !IsBreak(fText.CharAt(int32(p))))
        ++p;
    while (p < length && IsBlank(fText.CharAt(int32(p))))
        ++p;
    return p;
}

uint32 TGWEditTextPart::VerticalMove(bool down)
{
    TQRPortPtr holder;
    TQRPort* port = MeasurePort(holder);
    if (!port)
        return fCaret;
    TQRPoint top, bottom;
    GetCaretLine(*port, top, bottom);
    // The first of a run of Up and Down keys records the caret's x, so passing through a short
    // line does not lose the column. HandleKey sets it back to -1 after another handled key.
    if (fColumn < 0)
        fColumn = top.x;
    const int32 half = GetLineHeight(*port) / 2;
    TQRPoint point = down ? TQRPoint{fColumn, bottom.y + half} : TQRPoint{fColumn, top.y - half};
    return PositionAt(*port, point);
}

uint32 TGWEditTextPart::PageMove(bool down)
{
    TQRPortPtr holder;
    TQRPort* port = MeasurePort(holder);
    const int32 lineHeight = port ? std::max(1, GetLineHeight(*port)) : 1;
    TQRRect bounds;
    // Without a parent the page is the part's own height.
    if (TGWNodePart* parent = GetParent())
        static_cast<TGWLeafPart*>(parent)->GetBounds(bounds);
    else
        GetBounds(bounds);
    const int32 page = std::max(1, bounds.Height() / lineHeight);
    uint32 start = 0, end = 0;
    const int64 line = int64(FindLine(fCaret, start, end)) + (down ? page : -page);
    if (line > int64(fLines.size()))
        return uint32(fText.GetByteLength());
    return fLines[size_t(std::max<int64>(1, line) - 1)].start;
}

// The text and code kinds take any character, and so do the others when units are set, because
// only kFilterDigitsOnly switches the checks on. With the checks on, a minus must come at position
// 0, and a plus is refused even there, as kFilterNoPlus is set in each case.
bool TGWEditTextPart::AcceptsChar(uint8 c, uint32 start, uint32 end, const TQRString& text, bool beep) const
{
    if (fInfo.kind == kGWTextKindText || fInfo.kind == kGWTextKindCode)
        return true;
    int32 flags = kFilterNoPlus;
    if (fInfo.kind == kGWTextKindInteger)
        flags |= kFilterNoSeparator;
    if (!fInfo.units)
        flags |= kFilterDigitsOnly;
    bool ok = true;
    if (flags & kFilterDigitsOnly) {
        const uint8 separator = uint8(QRGetDecimalSeparator());
        if (c >= '0' && c <= '9')
            ok = true;
        else if (c != '+' && c != '-' && c != separator)
            ok = false;
        else if (c == '+' && (flags & kFilterNoPlus))
            ok = false;
        else if (c == separator && (flags & kFilterNoSeparator))
            ok = false;
        else if ((c == '+' || c == '-') && start != 0)
            ok = false;
        else if (c == separator) {
            // A second separator passes only if the first is about to be replaced. With a point as
            // separator in 3.5, typing a point over 1..2 is accepted, while at the end, position
            // 3, it is refused.
            const int32 at = text.Find(separator, 0);
            ok = at < 0 || (uint32(at) >= start && uint32(at) < end);
        }
    }
    if (!ok && beep)
        QRBeep(kBeepLength);
    return ok;
}

bool TGWEditTextPart::TypeChar(uint8 c)
{
    // A full text field still takes a character over a selection, since that does not lengthen it.
    if (fInfo.kind == kGWTextKindText && fText.GetByteLength() >= fInfo.maxLength && fStart == fEnd)
        return false;
    if (!AcceptsChar(c, fStart, fEnd, fText, true))
        return false;
    TQRString15 typed;
    typed.AppendChar(c);
    Replace(fStart, fEnd, typed);
    return true;
}

void TGWEditTextPart::Slice(uint32 a, uint32 b, TQRHeapString& out) const
{
    // Positions remembered from before an edit may lie past the end now.
    const uint32 length = uint32(fText.GetByteLength());
    b = std::min(b, length);
    a = std::min(a, b);
    out.AssignBytes(fText.Buffer() + a, int32(b - a));
}

// Copies the old bytes before ApplyReplace removes them, because the undo command needs both
// texts. The edit is done by the time the command is posted, and replacing text with itself posts
// none.
void TGWEditTextPart::Replace(uint32 start, uint32 end, const TQRString& text)
{
    TQRHeapString replaced;
    Slice(start, end, replaced);
    ApplyReplace(start, replaced, text);
    const uint32 after = start + uint32(text.GetByteLength());
    SetSelectionAndShow(after, after, after, true);
    if (fUndoable) {
        if (!replaced.Equals(text))
            PostCommand(std::make_unique<TGWTextReplaceCommand>(*this, start, text, replaced));
    } else {
        // No replace command is posted here for CommandPerformed to count, so the edit is marked
        // directly for EndEdit.
        fEditCount = 1;
    }
}

// Shared by Replace and the command's Redo, so it posts nothing itself. Of the removed text only
// the length and whether it holds a CR matter, so the caller must make sure that those bytes do
// stand at position. The line table is brought up to date before anything is redrawn.
void TGWEditTextPart::ApplyReplace(uint32 position, const TQRString& remove, const TQRString& insert)
{
    const uint32 removed = uint32(remove.GetByteLength());
    const bool lineChange = remove.Find(kCR, 0) >= 0 || insert.Find(kCR, 0) >= 0;
    uint32 lineStart = 0, lineEnd = 0;
    const uint32 line = FindLine(position, lineStart, lineEnd);
    // What was there goes from the screen first.
    if (GetPlatformWindow() && removed != 0)
        InvalidateRange(position, lineChange ? uint32(fText.GetByteLength()) : position + removed);
    if (removed != 0)
        fText.Delete(int32(position), int32(removed));
    fText.Insert(insert, int32(position));
    if (lineChange) {
        RebuildLines(line);
    } else {
        // Within one line the later lines only move: the same table as splitting them again.
        const uint32 added = uint32(insert.GetByteLength());
        TGWTextLine& edited = fLines[line - 1];
        edited.end = edited.end - removed + added;
        edited.width = -1;
        for (size_t i = line; i < fLines.size(); ++i) {
            fLines[i].start = fLines[i].start - removed + added;
            fLines[i].end = fLines[i].end - removed + added;
        }
    }
    FitToText();
    const uint32 after = position + uint32(insert.GetByteLength());
    if (GetPlatformWindow()) {
        const uint32 length = uint32(fText.GetByteLength());
        // Bytes after the edit shift, so the rest of the line is redrawn. Deleting the last of 5
        // bytes leaves position and length both at 4, with nothing to redraw but the caret.
        const uint32 to = lineChange ? length : std::max(after, std::min(length, lineEnd + 1));
        if (to > position)
            InvalidateRange(position, to);
        else
            InvalidateCaret();
    }
    // Text of two bytes or more is left selected, so undoing a cut shows what came back; Replace
    // collapses the selection afterwards for typing and pasting.
    if (insert.GetByteLength() < 2)
        SetSelectionAndShow(after, after, after, true);
    else
        SetSelectionAndShow(position, after, after, true);
}

bool TGWEditTextPart::HandleKey(int16 key, const TGWKeyModifiers& modifiers)
{
    if (IsCaretShown()) {
        fCaretPhase = false;
        InvalidateCaret();
    }
    const uint32 length = uint32(fText.GetByteLength());
    const bool multi = fInfo.multiLine;
    bool keepColumn = false;
    bool handled = true;
    uint32 start = 0, end = 0;
    switch (key) {
    case kGWKeyHome:
        FindLine(fCaret, start, end);
        MoveCaret(modifiers, modifiers.control ? 0 : start);
        break;
    case kGWKeyEnd:
        FindLine(fCaret, start, end);
        MoveCaret(modifiers, modifiers.control ? length : end);
        break;
    case kGWKeyLeft:
        if (fCaret == 0)
            CollapseAtEdge(modifiers);
        else
            MoveCaret(modifiers, modifiers.control && !modifiers.alt ? WordLeft(fCaret) : fCaret - 1);
        break;
    case kGWKeyRight:
        if (fCaret == length)
            CollapseAtEdge(modifiers);
        else
            MoveCaret(modifiers, modifiers.control && !modifiers.alt ? WordRight(fCaret) : fCaret + 1);
        break;
    // In a single-line field Up and Down jump to the ends of the text; only a real vertical move
    // keeps the column.
    case kGWKeyUp:
        if (!multi)
            MoveCaret(modifiers, 0);
        else if (fCaret == 0)
            CollapseAtEdge(modifiers);
        else {
            MoveCaret(modifiers, VerticalMove(false));
            keepColumn = true;
        }
        break;
    case kGWKeyDown:
        if (!multi)
            MoveCaret(modifiers, length);
        else if (fCaret == length)
            CollapseAtEdge(modifiers);
        else {
            MoveCaret(modifiers, VerticalMove(true));
            keepColumn = true;
        }
        break;
    case kGWKeyPageUp:
    case kGWKeyPageDown:
        if (!multi)
            handled = false;
        else
            MoveCaret(modifiers, PageMove(key == kGWKeyPageDown));
        break;
    case kGWKeyBackspace:
        if (fStart != fEnd)
            Replace(fStart, fEnd, QREmptyString);
        else if (fCaret > 0)
            Replace(fCaret - 1, fCaret, QREmptyString);
        break;
    case kGWKeyDelete:
        if (fStart != fEnd)
            Replace(fStart, fEnd, QREmptyString);
        else if (fCaret < length)
            Replace(fCaret, fCaret + 1, QREmptyString);
        break;
    case kGWKeyReturn:
    // Not handled in a single-line field, so that HandleKeyDown can treat Return as a commit.
    case kGWKeyEnter: handled = multi && TypeChar(kCR); break;
    default:
        // Control characters no row takes (Insert, Control alone, the system keys) go on, and
        // so does a letter with Control, a shortcut no menu took; Control with Alt is AltGr.
        handled = key >= 32 && key <= 255 && !(modifiers.control && !modifiers.alt) && TypeChar(uint8(key));
        break;
    }
    if (handled && !keepColumn)
        fColumn = -1;
    return handled;
}

bool TGWEditTextPart::HandleKeyDown(TQREvent& event)
{
    // Listeners told below may release the field, so it holds itself until the end.
    TQRCountedPtr<TGWEditTextPart> keep(this);
    const int16 key = event.charCode;
    const TGWKeyModifiers modifiers = ModifiersOf(event);
    if (HandleKey(key, modifiers)) {
        FeedListeners();
        // An undoable field notifies from CommandPerformed instead, so this avoids telling twice.
        if (fNotifyAlways && !fUndoable)
            NotifyActivated();
        return true;
    }
    if (!fInfo.multiLine && (key == kGWKeyReturn || key == kGWKeyEnter)) {
        if (!Validate(fValidateAlert)) {
            SelectAll(true);
            return true;
        }
        // Return commits by ending the edit and starting a new one at once; the key still goes on
        // to the base class afterwards.
        EndEdit();
        BeginEdit();
        SelectAll(true);
    }
    return TGWLeafPart::HandleKeyDown(event);
}

// ---- Target, commit and idle -------------------------------------------------------------------

bool TGWEditTextPart::IsTargetable()
{
    return TGWLeafPart::IsTargetable() && IsEnabled();
}

int32 TGWEditTextPart::GetResignRefusal()
{
    return Validate(fValidateAlert) ? 0 : 1;
}

void TGWEditTextPart::BeginEdit()
{
    fCaretMode = fStart == fEnd;
    fCaretPhase = fCaretMode;
    fBlinkTick = QRTickCount();
    if (GetPlatformWindow()) {
        if (fStart != fEnd)
            InvalidateRange(fStart, fEnd);
        else
            InvalidateCaret();
    }
    Notify(kGWMsgEditBegins, nullptr);
    QRTextEntryActive = 1;
}

void TGWEditTextPart::EndEdit()
{
    QRTextEntryActive = 0;
    if (!fSpinAlways)
        HideSpinArrows(true);
    if (fInfo.kind == kGWTextKindCode) {
        TQRString15 normal;
        GetCodeText(normal);
        if (!normal.Equals(fText)) {
            // Normalising the code is not an edit by the user, so the count is put back after
            // ApplyText.
            const int32 count = fEditCount;
            ApplyText(normal);
            fEditCount = count;
        }
    }
    if (GetPlatformWindow()) {
        // Redrawn before the selection collapses, while fStart and fEnd still name the old range.
        if (fStart != fEnd)
            InvalidateRange(fStart, fEnd);
        InvalidateCaret();
    }
    fStart = fEnd = fCaret;
    fCaretMode = false;
    uint8 edited = fEditCount != 0;
    // A field that notifies on each change has nothing left to announce. Otherwise the value is
    // committed first, so that listeners find it up to date, and the history is cleared so that
    // undo cannot go back past a commit. The local edited keeps its value for the closing message
    // although the count is reset.
    if (edited && !fNotifyAlways) {
        if (fInfo.kind == kGWTextKindInteger || fInfo.kind == kGWTextKindReal)
            fCommitted = GetRealValue();
        fEditCount = 0;
        NotifyActivated();
        ClearHistory();
    }
    Notify(kGWMsgEditEnds, &edited);
}

void TGWEditTextPart::TargetChanged(bool becameTarget)
{
    TQRCountedPtr<TGWEditTextPart> keep(this);
    if (becameTarget) {
        TGWLeafPart::TargetChanged(true);
        BeginEdit();
    } else {
        TGWLeafPart::TargetChanged(false);
        // A disabled or hidden field gives up the target without committing; just the global entry
        // flag is cleared.
        if (IsEnabled() && IsShown())
            EndEdit();
        else
            QRTextEntryActive = 0;
    }
    TargetChangeDone(becameTarget);
}

void TGWEditTextPart::TargetChangeDone(bool) {}

void TGWEditTextPart::CommandPerformed(int32 command)
{
    TGWLeafPart::CommandPerformed(command);
    // Undo takes one away and other commands add one, so two edits both undone leave 0 and the
    // field counts as unedited.
    fEditCount += command == kGWCmdUndo ? -1 : 1;
    if (fNotifyAlways)
        NotifyActivated();
}

bool TGWEditTextPart::DoIdle(int32 phase)
{
    TGWLeafPart::DoIdle(phase);
    if (phase == kGWIdleEnd)
        return false;
    if (fCaretMode && IsEnabled() && IsShown() && IsActive()) {
        // Unsigned subtraction stays right when the tick counter wraps. An age of 10 shows the
        // caret, 40 hides it, and 64 only restarts the cycle, with the phase following on the next
        // idle call.
        const uint32 t = QRTickCount() - fBlinkTick;
        if (t >= kBlinkPeriod) {
            fBlinkTick = QRTickCount();
        } else {
            fCaretPhase = t < kBlinkShown;
            InvalidateCaret();
            TQRRect pending = {0, 0, -1, -1};
            InvalidateRectUpward(pending);
        }
    }
    if (IsCurrentTarget() && !fSpinAlways) {
        if (QRKeyModifiers().option)
            ShowSpinArrows();
        else
            HideSpinArrows(true);
    }
    return false;
}

// ---- Commands and the clipboard ----------------------------------------------------------------

bool TGWEditTextPart::DoCommand(int32 command)
{
    switch (command) {
    case kGWCmdCut: return Cut();
    case kGWCmdCopy: return Copy();
    case kGWCmdPaste: return Paste();
    default: return TGWLeafPart::DoCommand(command);
    }
}

void TGWEditTextPart::SetupMenus()
{
    TGWLeafPart::SetupMenus();
    if (fStart != fEnd) {
        QREnableMenuCommand(kGWCmdCut, true);
        QREnableMenuCommand(kGWCmdCopy, true);
    }
    TQRArray<TQRFourCC> flavors;
    Clipboard().GetFlavorTypes(flavors, true);
    for (uint32 i = 0; i < flavors.GetCount(); ++i)
        if (flavors[i] == kGWFlavorText)
            QREnableMenuCommand(kGWCmdPaste, true);
}

bool TGWEditTextPart::Copy()
{
    if (fStart == fEnd)
        return false;
    TQRHeapString selected;
    Slice(fStart, fEnd, selected);
    TQRHeapString exported;
    ExportLineEnds(selected, exported);
    TQRCountedPtr<IGWFlavorData> data;
    TGWTextData::New(data, exported);
    Clipboard().SetFlavor(data.Get());
    return true;
}

// Copy comes first; with nothing selected it fails and no text is removed.
bool TGWEditTextPart::Cut()
{
    if (!Copy())
        return false;
    Replace(fStart, fEnd, QREmptyString);
    return true;
}

bool TGWEditTextPart::Paste()
{
    TQRCountedPtr<IGWFlavorData> data;
    if (Clipboard().GetFlavor(kGWFlavorText, data, true) != kQRNoError || !data) {
        QRBeep(kBeepLength);
        return false;
    }
    if (fInfo.kind == kGWTextKindText && fText.GetByteLength() >= fInfo.maxLength && fStart == fEnd) {
        QRBeep(kBeepLength);
        return false;
    }
    TQRHeapString text;
    if (data->GetData())
        text.AssignBytes(data->GetData(), data->GetSize());
    ImportLineEnds(text);
    // Done after ImportLineEnds, as only CR is replaced: an LF would otherwise stay in the line.
    if (!fInfo.multiLine)
        QRReplaceChar(text.Buffer(), char(kCR), ' ');
    // Each character must pass as if typed one after the other into the growing text.
    TQRHeapString growing(fText);
    uint32 start = fStart;
    uint32 end = fEnd;
    // The growing text is a copy, so a refused character drops the whole paste and leaves the
    // field untouched. With a point as separator, pasting 1.5 at the end of 2.0 in a real number
    // field passes the 1 and fails at the point, while over a full selection it passes.
    for (int32 i = 0; i < text.GetByteLength(); ++i) {
        const uint8 c = uint8(text.Buffer()[i]);
        if (!AcceptsChar(c, start, end, growing, true))
            return false;
        // Removes the selection in the first round; from then on start equals end and nothing is
        // deleted.
        growing.Delete(int32(start), int32(end - start));
        TQRString15 one;
        one.AppendChar(c);
        growing.Insert(one, int32(start));
        end = ++start;
    }
    Replace(fStart, fEnd, text);
    return true;
}

// ---- Mouse -------------------------------------------------------------------------------------

int32 TGWEditTextPart::TakeClick(const TQRPoint& point, uint32 modifiers)
{
    const int32 clicks = GWClickCount(modifiers);
    // Only the text kind is selected by words, so a double click in another kind takes the whole
    // value.
    if (clicks == 2 && fInfo.kind != kGWTextKindText) {
        SelectAll(true);
        return kGWClickTaken;
    }
    int32 mode = clicks == 2 ? TGWTextSelectionTracker::kModeWords : TGWTextSelectionTracker::kModeCharacters;
    if (modifiers & (1u << kQRModifierShift))
        mode |= TGWTextSelectionTracker::kModeExtend;
    std::unique_ptr<TGWTextSelectionTracker> tracker(new (std::nothrow) TGWTextSelectionTracker(*this, point, mode));
    if (!tracker)
        return kGWClickNotTaken;
    PostCommand(std::move(tracker));
    return kGWClickTaken;
}

void TGWEditTextPart::AdjustCursor(const TQRPoint&, uint32)
{
    QRSetCursor(kIBeamCursor);
}

bool TGWEditTextPart::HasCursorAt(const TQRPoint&, uint32)
{
    return true;
}

namespace {

TGWLeafPart* ScrollPartOf(TGWEditTextPart& field)
{
    TQRCountedPtr<TGWLeafPart> scroll;
    field.CopyScrollPart(scroll, false);
    return scroll.Get();
}

} // namespace

TGWTextSelectionTracker::TGWTextSelectionTracker(TGWEditTextPart& field, const TQRPoint& start, int32 mode)
    : TGWTracker(kGWCmdTextSelection, &field, false, false, nullptr, &field, ScrollPartOf(field), start, false),
      fField(&field),
      fMode(mode)
{
}

TGWTextSelectionTracker::~TGWTextSelectionTracker() = default;

// Without a port to measure with, each point maps to position 0.
uint32 TGWTextSelectionTracker::PositionOf(const TQRPoint& point)
{
    TQRPortPtr port;
    fField->CopyDrawingPort(port);
    return port ? fField->PositionAt(*port.Get(), point) : 0;
}

TGWCommand* TGWTextSelectionTracker::TrackMouse(int32 phase, TQRPoint&, TQRPoint&, TQRPoint& current, bool)
{
    TGWEditTextPart& field = *fField.Get();
    const bool words = (fMode & kModeWords) != 0;
    uint32 p = PositionOf(current);
    if (phase == kGWTrackBegin) {
        uint32 start = 0, caret = 0, end = 0;
        field.GetSelection(start, caret, end);
        if (words) {
            field.FindWord(p, fWordStart, fWordEnd);
            fAnchor = fWordStart;
        } else if (fMode & kModeExtend) {
            // The end away from the click becomes the anchor: with 3..7 selected, position 1
            // anchors at 7 and gives 1..7, position 5 anchors at 3 and gives 3..5.
            fAnchor = p < start ? end : start;
        } else {
            fAnchor = p;
        }
    } else if (words) {
        // The anchor changes sides so that the first word stays selected. In ab cd ef, started on
        // 3..5, a drag to 1 anchors at 5 and selects 0..5, and a drag to 7 anchors at 3 and
        // selects 3..8.
        fAnchor = p < fWordStart ? fWordEnd : fWordStart;
    }
    field.SetSelectionRange(fAnchor, p, words);
    return phase == kGWTrackEnd ? nullptr : this;
}

// Nothing to draw: the selection in the field is the feedback.
void TGWTextSelectionTracker::DrawFeedback(int32, const TQRPoint&, const TQRPoint&, const TQRPoint&, bool, bool) {}

// ---- The replace command -----------------------------------------------------------------------

TGWTextReplaceCommand::TGWTextReplaceCommand(TGWEditTextPart& field, uint32 position, const TQRString& inserted,
                                             const TQRString& replaced)
    : TGWCommand(kGWCmdTextReplace, &field, true, true, &field),
      fPosition(position),
      fStanding(replaced),
      fOther(inserted),
      fField(&field)
{
}

TGWTextReplaceCommand::~TGWTextReplaceCommand() = default;

// Replace has already changed the field, so Do only swaps the two texts: from here fStanding is
// what stands at fPosition and fOther what can take its place.
void TGWTextReplaceCommand::Do()
{
    std::swap(fStanding, fOther);
}

void TGWTextReplaceCommand::Redo()
{
    // The swap after the edit keeps fStanding true to the field. With x typed over ab, undo
    // removes x and inserts ab, then holds ab as standing, ready to put x back.
    fField->ApplyReplace(fPosition, fStanding, fOther);
    std::swap(fStanding, fOther);
}

void TGWTextReplaceCommand::Undo()
{
    // The exchange is its own inverse, so undo and redo run the same steps and must alternate.
    Redo();
}

void TGWTextReplaceCommand::GetName(TQRString& out)
{
    QRGetIndString(out, kGWFrameworkStrings, kGWTypingCommandName);
}
