// The string list: the list the program's editors use. Each row holds a string, drawn in the
// part's text style; the editors set and read all strings at once and let the user edit a row
// in place, in an editor placed over the row's cell (a double click, or Return on a selected
// row). Message 55 goes up the handler chain whenever an edit changed a row.
//
// The editor is a sibling of the list, inserted right after it in its parent, at the row's
// cell converted to the parent's coordinates. It does not follow the list when the list
// scrolls: a list window that scrolls its list while a row is being edited ends the edit
// first, or lets the editor stand where the row was.
#pragma once

#include "GWEditTextPart.h"
#include "GWListPart.h"

constexpr const char* kGWStringListPartClassName = "TGWStringListPart";

class TGWStringListPart : public TGWListPart {
public:
    TGWStringListPart();
    ~TGWStringListPart() override;

    static void Create(TQRCountedPtr<TGWStringListPart>& out);

    const char* GetClassName() const override;
    // The row's string in the part's text style; no message.
    void DrawRow(TQRPort& port, const TQRRect& cell, int32 row, bool selected) override;
    // Kind 3, then the edit, with the press handed to the editor so that the caret lands
    // where the user clicked.
    void EditRow(const TQRPoint& point, int32 row) override;

    // Removes every row, then one row per string with a copy of it; row errors are thrown.
    void SetStrings(const TQRArray<TQRHeapString>& strings, bool redraw);
    // Appends a copy of every row's string.
    void GetStrings(TQRArray<TQRHeapString>& out) const;
    const TQRString& GetString(int32 row) const noexcept { return fStrings.At(row); }
    // Commits an edit under way, then shows the editor over the row with its string and makes
    // it the target. Without a parent: 0x80010005.
    void BeginEdit(int32 row);
    // -1 when no row is being edited.
    int32 GetEditedRow() const noexcept { return fEditedRow; }
    TGWEditTextPart* GetEditor() const noexcept { return fEditor.Get(); }

    // ---- IGWListRows --------------------------------------------------------------------------
    // An edited row keeps its string when rows come or go before it: the editor moves with it.
    int32 InsertRows(int32 position, int32 n, bool redraw) override;
    // The edit of a removed row ends.
    int32 RemoveRows(int32 position, int32 n, bool redraw) override;
    // Then an edit under way ends.
    void SetRowSelected(int32 row, bool selected, bool redraw) override;

    // ---- Handler side -------------------------------------------------------------------------
    // From the editor: message 5 commits its text, message 57 ends the edit.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // Return on a selected row edits it with its whole text selected.
    bool HandleKeyDown(TQREvent& event) override;
    // The list stops listening to its editor, and the editor leaves the parent.
    void Detach() override;

private:
    bool IsEditorMessage(IGWHandler* sender) const noexcept;
    // The editor's text replaces the edited row's when they differ; then message 55.
    void Commit();
    // The editor resigns the target and hides; no row is edited.
    void EndEdit();
    void PlaceEditor();

    TGWListStrings fStrings;
    TQRCountedPtr<TGWEditTextPart> fEditor;
    int32 fEditedRow = -1;
};
