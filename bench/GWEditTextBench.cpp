// Typing into a long text: a multi-line field fitted to 1 MB of text in lines of 40 to 100
// characters, in a scroll part in a 600 x 400 window on the headless back end. One character
// typed at the end and in the middle, through the key handler, with its undo command, the
// lines rebuilt, the fit and the redraw; beside it the baseline that any fit pays, every line
// of the same text measured through the same port and font.
#include "BenchFonts.h"
#include "GWPerformAtOnce.h"
#include "GWEditTextPart.h"
#include "GWScrollPart.h"
#include "GWWindow.h"
#include "QRFontList.h"
#include "QRFontSpec.h"
#include "QRFrameWindow.h"
#include "QRHeadlessBackEnd.h"
#include "QRPlatformEvent.h"
#include "QRPlatformWindow.h"
#include "QRShimBackEnd.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int32 kTextBytes = 1 << 20;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Lines of 40 to 100 characters of words, from a fixed sequence.
std::string LongText()
{
    std::string text;
    text.reserve(kTextBytes + 128);
    uint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    while (text.size() < size_t(kTextBytes)) {
        const uint32 length = 40 + next() % 61;
        std::string line;
        while (line.size() < length) {
            const uint32 word = 1 + next() % 9;
            for (uint32 i = 0; i < word && line.size() < length; ++i)
                line += char('a' + next() % 26);
            if (line.size() < length)
                line += ' ';
        }
        text += line;
        text += '\r';
    }
    return text;
}

// The window, its scroll part and the field, made once for every case.
struct TScene {
    TScene()
    {
        BenchAddFontFile(fonts, kFontPath);
        if (fonts.GetCount() > 0) {
            QRSetStandardFontFamily(0, *fonts[0].Get());
            QRSetStandardFontFamily(1, *fonts[0].Get());
        }
        backEnd = std::make_unique<QRShim::TQRHeadlessBackEnd>();
        QRShim::QRShimStart(backEnd.get());
        QRClassesRegistered = 0;
        QRRegisterWindowClasses();
        TQRWindowInfo info;
        info.windowType = kQRWindowKindDialog;
        info.bounds = {100, 80, 700, 480};
        info.title.AssignCString("Bench");
        window.Adopt(new TGWWindow(info));
        top.Adopt(new TPerformAtOnce);
        window->SetNextHandler(top.Get());
        window->GetPlatformWindow()->Show(true, true);
        scroll.Adopt(new TGWScrollPart);
        scroll->SetBounds({0, 0, 600, 400}, false, false);
        window->AddChild(scroll.Get());
        field.Adopt(new TGWEditTextPart);
        TGWTextInfo textInfo;
        field->GetTextInfo(textInfo);
        textInfo.multiLine = true;
        textInfo.maxLength = 1 << 30;
        field->SetTextInfo(textInfo);
        field->SetFitToText(true);
        field->SetUndoable(true);
        field->SetBounds({0, 0, 600, 400}, false, false);
        scroll->AddChild(field.Get());
        field->SetStringValue(TQRHeapString(LongText().c_str()));
        SetCurrentTarget(field.Get());
        window->SetActive(true);
        window->Invalidate();
        window->DrawPending();
    }

    TQRPtrArray<TQRFont> fonts;
    std::unique_ptr<QRShim::TQRHeadlessBackEnd> backEnd;
    TQRCountedPtr<TGWWindow> window;
    TQRCountedPtr<TPerformAtOnce> top;
    TQRCountedPtr<TGWScrollPart> scroll;
    TQRCountedPtr<TGWEditTextPart> field;
};

TScene& Scene()
{
    static TScene scene;
    return scene;
}

// One key typed where the caret is put, as the field's key handler takes it, then the window
// draws what changed.
void Type(benchmark::State& state, bool atEnd)
{
    TScene& scene = Scene();
    TGWEditTextPart& field = *scene.field.Get();
    TQREvent key;
    key.number = kQREventKeyDown;
    key.charCode = 'x';
    for (auto _ : state) {
        const uint32 length = uint32(field.GetText().GetByteLength());
        const uint32 at = atEnd ? length : length / 2;
        field.SetSelection(at, at, at);
        field.HandleKeyDown(key);
        scene.window->DrawPending();
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(field.GetLineCount()) + " lines");
}

// Every line measured, as fitting the field measures it.
void MeasureOnly(benchmark::State& state, bool)
{
    TScene& scene = Scene();
    TGWEditTextPart& field = *scene.field.Get();
    TQRPortPtr port;
    field.CopyDrawingPort(port);
    const TQRFontSpec& style = field.GetPartInfo().textStyle;
    const TQRHeapString& text = field.GetText();
    TQRHeapString line;
    for (auto _ : state) {
        int32 widest = 0;
        for (uint32 n = 1; n <= field.GetLineCount(); ++n) {
            uint32 start = 0, end = 0;
            field.GetLine(n, start, end);
            line.AssignBytes(text.Buffer() + start, int32(std::min(end + 1, uint32(text.GetByteLength())) - start));
            widest = std::max(widest, port->TextWidthWithFont(line, style));
        }
        benchmark::DoNotOptimize(widest);
    }
    state.SetLabel(std::to_string(field.GetLineCount()) + " lines");
}

} // namespace

BENCHMARK_CAPTURE(Type, type_end/tarvolin, true)->Name("BM_EditText/type_end/tarvolin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeasureOnly, type_end/measure_only, true)
    ->Name("BM_EditText/type_end/measure_only")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Type, type_middle/tarvolin, false)
    ->Name("BM_EditText/type_middle/tarvolin")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeasureOnly, type_middle/measure_only, false)
    ->Name("BM_EditText/type_middle/measure_only")
    ->Unit(benchmark::kMillisecond);
