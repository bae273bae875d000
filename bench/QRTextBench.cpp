// A page of 2,000 characters of DejaVu Sans at 10, 12 (the interface's size) and 16 pixels,
// drawn through our glyph cache and software port beside Cairo showing the same glyphs of the
// same face on an image surface; both caches warm.
// BM_Text/cells: the short texts of a list's rows, each in its cell as the rows draw them (one
// line, centred, cut at the end, the number right-aligned in a standard font of its own), through
// a clip region of one box: the cost of a text call beside its glyphs'.
#include "BenchFonts.h"
#include "QRFontList.h"
#include "QROffscreen.h"
#include "QRPort.h"
#include "QRRegion.h"
#include "QRSoftPort.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace {

constexpr int32 kWidth = 800;
constexpr int32 kHeight = 480;
constexpr int32 kLines = 20;
constexpr int32 kLineLength = 100;
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Twenty lines of a hundred characters: letters, digits, blanks and punctuation.
std::vector<std::string> Page()
{
    const std::string source = "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS, "
                               "0123456789 (sphinx of black quartz) judge my vow! ";
    std::vector<std::string> lines;
    for (int32 i = 0; i < kLines; ++i) {
        std::string line;
        for (int32 k = 0; int32(line.size()) < kLineLength; ++k)
            line += source[size_t(i * 7 + k) % source.size()];
        lines.push_back(line);
    }
    return lines;
}

void Tarvolin(benchmark::State& state, int16 size)
{
    static TQRPtrArray<TQRFont> fonts;
    if (fonts.GetCount() == 0)
        BenchAddFontFile(fonts, kFontPath);
    // Each size starts from an empty bitmap pool, so that no case pays for the bitmaps of the
    // sizes measured before it.
    QRFreeGraphicsCaches();
    TQROffscreen* offscreen = QRNewOffscreen(kWidth, kHeight, 32, 0, 0, true, true);
    TQRPortPtr port;
    QRNewSoftPort(*offscreen, port);
    port->FillRect({0, 0, kWidth, kHeight}, {0xFFFF, 0xFFFF, 0xFFFF});
    TQRFontSpec spec;
    spec.InitNamed(TQRHeapString("DejaVu Sans"), size, 0);
    port->SetFont(spec);
    std::vector<TQRHeapString> lines;
    for (const std::string& line : Page())
        lines.emplace_back(line.c_str());
    const auto draw = [&] {
        for (int32 i = 0; i < kLines; ++i)
            port->DrawString(10.0f, float(20 + i * (size + 6)), lines[size_t(i)], 0);
    };
    draw();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLines * kLineLength);
    port.ReleaseAndClear();
    offscreen->Release();
}

void Cairo(benchmark::State& state, int16 size)
{
    FT_Library library;
    FT_Face face;
    FT_Init_FreeType(&library);
    FT_New_Face(library, kFontPath, 0, &face);
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_face(cr, fontFace);
    cairo_set_font_size(cr, size);
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    // The glyphs and their places, laid out once as our strings are.
    std::vector<std::pair<cairo_glyph_t*, int>> lines;
    const std::vector<std::string> page = Page();
    for (int32 i = 0; i < kLines; ++i) {
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        cairo_scaled_font_text_to_glyphs(scaled, 10, 20 + i * (size + 6), page[size_t(i)].c_str(),
                                         int(page[size_t(i)].size()), &glyphs, &count, nullptr, nullptr, nullptr);
        lines.emplace_back(glyphs, count);
    }
    const auto draw = [&] {
        for (const auto& [glyphs, count] : lines)
            cairo_show_glyphs(cr, glyphs, count);
        cairo_surface_flush(surface);
    };
    draw();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLines * kLineLength);
    for (const auto& line : lines)
        cairo_glyph_free(line.first);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(fontFace);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void Cells(benchmark::State& state)
{
    static TQRPtrArray<TQRFont> fonts;
    if (fonts.GetCount() == 0)
        BenchSetStandardFont(fonts, kFontPath);
    TQROffscreen* offscreen = QRNewOffscreen(kWidth, kHeight, 32, 0, 0, true, true);
    TQRPortPtr port;
    QRNewSoftPort(*offscreen, port);
    port->FillRect({0, 0, kWidth, kHeight}, {0xFFFF, 0xFFFF, 0xFFFF});
    TQRRegion clip;
    clip.SetRect({0, 0, 400, kHeight});
    port->SetClipRegion(&clip);
    TQRFontSpec standard;
    standard.SetStandardIndex(7);
    constexpr int32 kRows = 24, kRowHeight = 16;
    std::vector<TQRHeapString> sizes, ids, names;
    for (int32 row = 0; row < kRows; ++row) {
        sizes.emplace_back(std::to_string(512 + row * 37).c_str());
        ids.emplace_back(std::to_string(128 + row * 11).c_str());
        names.emplace_back(("Resource " + std::to_string(row)).c_str());
    }
    const auto draw = [&] {
        for (int32 row = 0; row < kRows; ++row) {
            const int32 top = row * kRowHeight, bottom = top + kRowHeight;
            constexpr int32 kFlags = kQRTextSingleLine | kQRTextCenteredLine;
            port->DrawText({70, top, 108, bottom}, sizes[size_t(row)], kQRAlignRight | kQRTruncateEnd, kFlags);
            {
                TQRTextState font(*port.Get());
                port->SetFont(standard);
                port->DrawText({110, top, 166, bottom}, ids[size_t(row)], kQRAlignRight | kQRTruncateEnd, kFlags);
            }
            port->DrawText({172, top, 280, bottom}, names[size_t(row)], kQRAlignLeft | kQRTruncateEnd, kFlags);
        }
    };
    draw();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRows * 3);
    port.ReleaseAndClear();
    offscreen->Release();
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_Text/cells/tarvolin", Cells);
    for (int16 size : {int16(10), int16(12), int16(16)}) {
        const std::string name = "BM_Text/" + std::to_string(size);
        benchmark::RegisterBenchmark((name + "/tarvolin").c_str(), Tarvolin, size);
        benchmark::RegisterBenchmark((name + "/cairo").c_str(), Cairo, size);
    }
    return true;
}();

} // namespace
