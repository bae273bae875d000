// The name list: a list whose rows hold a name each, drawn as framed text rows inset from the
// sides, with a frame round the visible area. Its typed value 'str ' reads the first selected
// row's name and writes every row of the selected span.
#pragma once

#include "GWListPart.h"

constexpr const char* kGWNameListPartClassName = "TGWNameListPart";

// Each side of a row's text rect lies this far inside its cell.
constexpr int32 kGWNameListInset = 5;

class TGWNameListPart : public TGWListPart {
public:
    TGWNameListPart();
    ~TGWNameListPart() override;

    static void Create(TQRCountedPtr<TGWNameListPart>& out);

    const char* GetClassName() const override;
    void Draw(TQRPort& port, const TQRRect& area) override;
    // Kind 0 with the text rect, then the framed name.
    void DrawRow(TQRPort& port, const TQRRect& cell, int32 row, bool selected) override;

    // 'str ': the first selected row's name into a TQRString; nothing without a selection.
    void GetValue(void* out, TQRFourCC type) override;
    // 'str ': every row from the first to the last selected one; nothing without a selection.
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;

    // New rows get empty names.
    int32 InsertRows(int32 position, int32 n, bool redraw) override;
    int32 RemoveRows(int32 position, int32 n, bool redraw) override;

    const TQRString& GetName(int32 row) const noexcept { return fNames.At(row); }
    void SetName(int32 row, const TQRString& name);
    // The cell less the inset on either side.
    static void GetTextRect(const TQRRect& cell, TQRRect& out) noexcept;

private:
    TGWListStrings fNames;
};
