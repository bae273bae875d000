// Pictures of text fields for a person to look at: single-line fields left, centred and
// right-aligned, empty and filled; a focused field with its caret and one with a selection,
// in an active and in an inactive window; a disabled field; a multi-line field in a scroll
// part. Probes check the caret's column, the selection in scheme colour 16, its outline in the
// inactive window and the frame in scheme colour 4. The field has no look of its own under
// the cursor.
#include "GWEditTextTestSupport.h"

#include "GWScrollPart.h"
#include "GWSolidColorPart.h"
#include "QRColorScheme.h"
#include "QRScript.h"

#include <gtest/gtest.h>

using namespace GWTest;

namespace {

class GWEditTextShotTest : public TEditTextTest {
protected:
    void SetUp() override
    {
        fWindowRect = {40, 40, 460, 340};
        TEditTextTest::SetUp();
        auto back = Add<TGWSolidColorPart>(*fWindow.Get(), {0, 0, 420, 300});
        back->SetColor({{0xE0E0, 0xE0E0, 0xE0E0}, 0});
    }
    TQRCountedPtr<TGWEditTextPart> Justified(const TQRRect& bounds, int32 justification, const char* text)
    {
        auto field = Field(bounds);
        field->SetStringValue(TQRHeapString(text));
        const int32 j = justification;
        TGWTextInfo info;
        field->GetTextInfo(info);
        info.justification = j;
        field->SetTextInfo(info);
        return field;
    }
    uint32 Scheme(int32 index) { return RGBOf(QRGlobalColorScheme.GetColor(index)); }
    // A probe of a local point of the field.
    void ProbeAt(TQRScript& script, TGWLeafPart& part, TQRPoint local, uint32 rgb, int32 tolerance = 0)
    {
        const TQRPoint p = Screen(part, local);
        script.Probe(p.x, p.y, rgb, tolerance);
    }
};

} // namespace

TEST_F(GWEditTextShotTest, FieldsInTheirLooks)
{
    const int32 justifications[] = {1, kGWTextJustifyCenter, kGWTextJustifyRight};
    std::vector<TQRCountedPtr<TGWEditTextPart>> fields;
    for (int32 i = 0; i < 3; ++i) {
        fields.push_back(Justified({10 + 135 * i, 10, 135 * i + 135, 30}, justifications[i], ""));
        fields.push_back(Justified({10 + 135 * i, 40, 135 * i + 135, 60}, justifications[i], "Filled 123"));
    }
    auto focused = Field({10, 80, 200, 100});
    focused->SetStringValue(TQRHeapString("Caret here"));
    auto selected = Field({210, 80, 400, 100});
    selected->SetStringValue(TQRHeapString("Some selected text"));
    selected->SetSelection(5, 13, 13);
    auto disabled = Field({10, 110, 200, 130});
    disabled->SetStringValue(TQRHeapString("Disabled"));
    disabled->SetEnabled(false);
    auto scroll = Add<TGWScrollPart>(*fWindow.Get(), {10, 150, 300, 230});
    auto multi = Field({0, 0, 10, 10}, kGWTextKindText, scroll.Get());
    SetInfo(*multi.Get(), [](TGWTextInfo& info) { info.multiLine = true; });
    multi->SetFitToText(true);
    multi->SetStringValue(TQRHeapString("First line of the text\rSecond, a little longer line\r\rFourth\rFifth\rSixth"));
    multi->SetSelection(30, 40, 40);

    fWindow->SetActive(true);
    SetCurrentTarget(focused.Get());
    focused->SetSelection(5, 5, 5);
    DrawWindow();

    TQRPortPtr port;
    fWindow->CopyDrawingPort(port);
    TQRPoint caretTop, caretBottom;
    focused->GetCaretLine(*port.Get(), caretTop, caretBottom);
    TQRRect selection;
    const uint32 from = 5, to = 13;
    selected->GetLineRect(*port.Get(), 1, selection, &from, &to);
    TQRRect bounds;
    selected->GetBounds(bounds);

    TQRScript script;
    script.Shot("edit-text-fields");
    ASSERT_TRUE(focused->IsCaretShown());
    ProbeAt(script, *focused.Get(), {caretTop.x, (caretTop.y + caretBottom.y) / 2}, Scheme(23));
    ProbeAt(script, *selected.Get(), {selection.left + 1, selection.top}, Scheme(16));
    ProbeAt(script, *selected.Get(), {bounds.left, bounds.top + 10}, Scheme(4));
    ProbeAt(script, *selected.Get(), {bounds.left + 10, bounds.bottom - 1}, Scheme(4));
    PlayScript(script);

    // The same selection in an inactive window: drawn as text, outlined in scheme colour 16.
    fWindow->SetActive(false);
    DrawWindow();
    TQRScript inactive;
    inactive.Shot("edit-text-fields-inactive");
    ProbeAt(inactive, *selected.Get(), {selection.left + 2, selection.top}, Scheme(16));
    ProbeAt(inactive, *selected.Get(), {selection.left, selection.top + 3}, Scheme(16));
    // Inside the outline, the field's background (scheme colour 19 by default).
    ProbeAt(inactive, *selected.Get(), {selection.left + 2, selection.top + 1}, Scheme(19), 8);
    PlayScript(inactive);
    SetCurrentTarget(nullptr);
    multi->RemoveFromParent();
}
