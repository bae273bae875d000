/*
 * A list of strings whose rows can be edited in place. The strings live in fStrings and change
 * together with the base list's rows; one edit field is made on first use, added to the list's
 * parent and reused for later rows. fEditedRow names the row under the editor, or is -1, and must
 * follow that row as others are inserted or removed. The editor reports back through
 * HandleMessage, and Commit copies its text into the row.
 */
#include "GWStringListPart.h"

#include "GWNodePart.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRPlatformEvent.h"
#include "QRRunLoop.h"

#include <new>

namespace {

constexpr const char* kSource = "gwf\\GWStringListPart";

constexpr int32 kSelectedBackScheme = 16;
constexpr int16 kKeyReturn = 13;

} // namespace

TGWStringListPart::TGWStringListPart() = default;

TGWStringListPart::~TGWStringListPart() = default;

void TGWStringListPart::Create(TQRCountedPtr<TGWStringListPart>& out)
{
    TGWStringListPart* part = new (std::nothrow) TGWStringListPart;
    if (!part)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    out.Adopt(part);
}

const char* TGWStringListPart::GetClassName() const
{
    return kGWStringListPartClassName;
}

void TGWStringListPart::DrawRow(TQRPort& port, const TQRRect& cell, int32 row, bool selected)
{
    TQRTextState text(port);
    port.SetFont(GetPartInfo().textStyle);
    if (selected)
        port.SetBackColor(QRGlobalColorScheme.GetColor(kSelectedBackScheme));
    if (row < fStrings.GetCount())
        port.DrawText(cell, fStrings.At(row), kQRAlignLeftToo, kQRTextCenteredLine);
}

// ---- Strings -----------------------------------------------------------------------------------

void TGWStringListPart::SetStrings(const TQRArray<TQRHeapString>& strings, bool redraw)
{
    if (int32 error = RemoveRows(-1, -1, redraw))
        QRThrow(error, kSource, __LINE__);
    // The rows must exist before the loop below can reach them through fStrings.At.
    if (int32 error = InsertRows(0, int32(strings.GetCount()), redraw))
        QRThrow(error, kSource, __LINE__);
    for (uint32 i = 0; i < strings.GetCount(); ++i)
        fStrings.At(int32(i)).Assign(strings[i]);
}

// Appends to out without clearing it, so strings already there stay in front.
void TGWStringListPart::GetStrings(TQRArray<TQRHeapString>& out) const
{
    for (int32 row = 0; row < fStrings.GetCount(); ++row)
        if (!out.Append(TQRHeapString(fStrings.At(row))))
            QRThrow(kQRErrNoMemory, kSource, __LINE__);
}

int32 TGWStringListPart::InsertRows(int32 position, int32 n, bool redraw)
{
    const int32 error = InsertRowsWithStrings(fStrings, position, n, redraw);
    // The editor stays with its text: with row 3 in edit, two rows inserted at 1 move it to row 5.
    if (error == 0 && fEditedRow >= position && n > 0) {
        fEditedRow += n;
        PlaceEditor();
    }
    return error;
}

int32 TGWStringListPart::RemoveRows(int32 position, int32 n, bool redraw)
{
    if (int32 error = RemoveRowsWithStrings(fStrings, position, n, redraw))
        return error;
    // Removing the edited row closes the editor; removing rows above pulls it up. With row 5 in
    // edit, taking 2 rows from 1 on leaves it at row 3.
    if (fEditedRow >= position && fEditedRow < position + n) {
        EndEdit();
    } else if (fEditedRow >= position + n) {
        fEditedRow -= n;
        PlaceEditor();
    }
    return 0;
}

void TGWStringListPart::SetRowSelected(int32 row, bool selected, bool redraw)
{
    TGWListPart::SetRowSelected(row, selected, redraw);
    if (fEditor && fEditor->IsShownFlag())
        EndEdit();
}

// ---- Editing -----------------------------------------------------------------------------------

bool TGWStringListPart::IsEditorMessage(IGWHandler* sender) const noexcept
{
    return fEditor && sender == static_cast<IGWHandler*>(fEditor.Get());
}

// The editor is a sibling of the list, not its child, so the cell has to be turned into the
// parent's coordinates.
void TGWStringListPart::PlaceEditor()
{
    if (!fEditor || fEditedRow < 0)
        return;
    TQRRect cell;
    GetRowRect(fEditedRow, cell);
    LocalToParentRect(cell);
    fEditor->SetBounds(cell, true, true);
}

// Unchanged text sends no message. The row is updated before kGWMsgListStringEdited goes out, so a
// handler reading the strings finds the new one.
void TGWStringListPart::Commit()
{
    if (!fEditor || fEditedRow < 0 || fEditedRow >= fStrings.GetCount())
        return;
    TQRHeapString text;
    fEditor->GetStringValue(text);
    TQRHeapString& row = fStrings.At(fEditedRow);
    if (text.Equals(row))
        return;
    row.Assign(text);
    InvalidateRow(fEditedRow);
    HandleOrPass(kGWMsgListStringEdited, this, nullptr);
}

void TGWStringListPart::EndEdit()
{
    // An editor that commits as it resigns still finds its row.
    if (fEditor && fEditor->IsCurrentTarget())
        fEditor->ResignTarget();
    fEditedRow = -1;
    if (fEditor)
        fEditor->SetShown(false, true);
}

void TGWStringListPart::BeginEdit(int32 row)
{
    if (row < 0 || row >= fStrings.GetCount())
        return;
    if (!fEditor) {
        TGWNodePart* parent = GetParent();
        if (!parent)
            QRThrow(kQRErrInternal, kSource, __LINE__);
        TQRCountedPtr<TGWEditTextPart> editor;
        TGWEditTextPart::New(editor);
        editor->SetShown(false, true);
        parent->InsertChild(editor.Get(), this);
        editor->AddListener(this);
        fEditor = std::move(editor);
    }
    // The old text must be stored while fEditedRow still names the old row; otherwise it would be
    // written over the new one.
    if (fEditedRow >= 0) {
        Commit();
        if (fEditor->IsCurrentTarget())
            fEditor->ResignTarget();
    }
    fEditedRow = row;
    PlaceEditor();
    fEditor->SetStringValue(fStrings.At(row));
    fEditor->SetShown(true, true);
    fEditor->BecomeTarget();
}

void TGWStringListPart::EditRow(const TQRPoint& point, int32 row)
{
    TGWListPart::EditRow(point, row);
    BeginEdit(row);
    // BeginEdit turns down a row out of range; the click is then dropped.
    if (fEditedRow != row)
        return;
    // The mouse position is handed on to the editor as a click without modifiers, in the editor's
    // own coordinates.
    TQRPoint mouse;
    QRGetMousePosition(mouse);
    fEditor->ScreenToLocalPoint(mouse);
    const uint8 none[8] = {};
    fEditor->TakeClick(mouse, GWPackModifiers(none, 1));
}

bool TGWStringListPart::HandleMessage(int32 type, IGWHandler* sender, void* data)
{
    if (IsEditorMessage(sender)) {
        // Activation stores the text and leaves the editor open; the end of editing hides it
        // without a commit here and takes the focus back to the list.
        if (type == kGWMsgActivated) {
            Commit();
            return true;
        }
        if (type == kGWMsgEditEnds) {
            fEditedRow = -1;
            fEditor->SetShown(false, true);
            BecomeTarget();
            return true;
        }
    }
    return TGWListPart::HandleMessage(type, sender, data);
}

bool TGWStringListPart::HandleKeyDown(TQREvent& event)
{
    int32 first = 0;
    if (event.charCode == kKeyReturn && FindNextSelected(first)) {
        BeginEdit(first);
        if (fEditedRow == first)
            fEditor->SelectContents();
        return true;
    }
    return TGWListPart::HandleKeyDown(event);
}

void TGWStringListPart::Detach()
{
    // fEditor is emptied first, so a message sent during the removal is no longer taken as the
    // editor's; the local pointer keeps the editor alive until it is out of its parent.
    if (TQRCountedPtr<TGWEditTextPart> editor = std::move(fEditor)) {
        editor->RemoveListener(this);
        editor->RemoveFromParent();
    }
    fEditedRow = -1;
    TGWListPart::Detach();
}
