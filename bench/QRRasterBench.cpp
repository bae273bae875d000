// The same scenes drawn into 1024 x 768 32-bit buffers by our scan converter and compositing,
// by AGG's scanline rasteriser and by Cairo's image surface.
#include "QRPathDrawing.h"

#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Read by Glyphs alone. Where this file can't be opened, the glyph scene stays empty and its cases
// are skipped with an error, while the other scenes still run.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A scene as engine-neutral commands, in pixels with y down.
struct TSegment {
    enum TKind { kMove, kLine, kCubic } kind;
    double x[3], y[3];  // control points then end; lines and moves use the last
};
// A shape either carries its own segments or points at a shared outline. With an outline, dx and
// dy say where this copy of it goes; shapes with their own segments have their places in the
// coordinates and leave both at 0.
struct TShape {
    std::vector<TSegment> segments;
    uint32 colour;
    double dx = 0, dy = 0;  // where a shared outline is drawn
    int outline = -1;       // index into the scene's shared outlines, or -1 for the segments
};
struct TScene {
    std::vector<TShape> shapes;
    std::vector<std::vector<TSegment>> outlines;
    bool stroke = false;
    double strokeWidth = 1.5;
    const std::vector<TSegment>& Segments(const TShape& s) const { return s.outline >= 0 ? outlines[size_t(s.outline)] : s.segments; }
};

// Laid out as 0xAARRGGBB with alpha fixed at 0xFF. RunAgg and RunCairo read only the low 24 bits
// and draw opaque, so a colour with another alpha would make the engines do different work.
uint32 RandomColour(std::mt19937& rng) { return 0xFF000000u | (rng() & 0xFFFFFF); }

// Star-shaped polygons around random centres. The generator starts from a fixed seed and its draws
// are taken in a fixed order, so one draw more or less changes every value after it and makes a
// different scene.
TScene Polygons()
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> unit(0, 1);
    TScene scene;
    for (int i = 0; i < 200; ++i) {
        TShape shape{{}, RandomColour(rng)};
        // From 8 to 64 corners: a draw of 0.5 gives 8 + int(28.5) = 36. The centre can lie
        // anywhere in the buffer and the radius reaches almost 120 pixels, so some shapes can
        // cross the edges and need clipping.
        const int n = 8 + int(unit(rng) * 57);
        const double cx = unit(rng) * kWidth, cy = unit(rng) * kHeight, r = 20 + unit(rng) * 100;
        for (int k = 0; k < n; ++k) {
            // Corner k stays within the first nine tenths of its own sector, so the angles only
            // rise and the outline doesn't cross itself, however much the distances from the
            // centre vary between 0.3 and 1 of r.
            const double a = (k + 0.9 * unit(rng)) * 2 * M_PI / n, rr = r * (0.3 + 0.7 * unit(rng));
            const TSegment::TKind kind = k == 0 ? TSegment::kMove : TSegment::kLine;
            shape.segments.push_back({kind, {0, 0, cx + rr * std::cos(a)}, {0, 0, cy + rr * std::sin(a)}});
        }
        scene.shapes.push_back(shape);
    }
    return scene;
}

TScene Curves()
{
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> unit(0, 1);
    TScene scene;
    for (int i = 0; i < 100; ++i) {
        TShape shape{{}, RandomColour(rng)};
        const int n = 3 + int(unit(rng) * 6);
        const double cx = unit(rng) * kWidth, cy = unit(rng) * kHeight, r = 20 + unit(rng) * 100;
        // Puts a point at angle a around this shape's centre, at scale times its radius.
        const auto at = [&](double a, double scale, double& x, double& y) {
            x = cx + scale * r * std::cos(a);
            y = cy + scale * r * std::sin(a);
        };
        double x0, y0;
        at(0, 1, x0, y0);
        shape.segments.push_back({TSegment::kMove, {0, 0, x0}, {0, 0, y0}});
        for (int k = 1; k <= n; ++k) {
            TSegment s{TSegment::kCubic, {}, {}};
            // The control points sit about one and two thirds of the way through the sector
            // between the previous end and this one. For k = 1 they are at 0.34 and 0.67 of a
            // sector, from 0.5 to 1.5 radii out.
            at((k - 0.66) * 2 * M_PI / n, 0.5 + unit(rng), s.x[0], s.y[0]);
            at((k - 0.33) * 2 * M_PI / n, 0.5 + unit(rng), s.x[1], s.y[1]);
            // The last end point goes back to angle 0 at full radius, where the move began, so the
            // contour meets its start without a visible closing line.
            at(k * 2 * M_PI / n, k == n ? 1 : 0.4 + 0.6 * unit(rng), s.x[2], s.y[2]);
            shape.segments.push_back(s);
        }
        scene.shapes.push_back(shape);
    }
    return scene;
}

// Open random walks of 4 to 15 points. They hold moves and lines only and leave dx and dy at 0;
// the stroke branch of RunAgg relies on both, since it neither flattens curves nor moves the path.
TScene Strokes()
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0, 1);
    TScene scene;
    scene.stroke = true;
    for (int i = 0; i < 200; ++i) {
        TShape shape{{}, RandomColour(rng)};
        double x = unit(rng) * kWidth, y = unit(rng) * kHeight;
        const int n = 4 + int(unit(rng) * 12);
        for (int k = 0; k < n; ++k) {
            shape.segments.push_back({k == 0 ? TSegment::kMove : TSegment::kLine, {0, 0, x}, {0, 0, y}});
            // A step is at most 80 pixels along each axis, and the clamp holds the walk inside the
            // buffer, so only the width of a stroke can reach past an edge.
            x = std::clamp(x + (unit(rng) - 0.5) * 160, 0.0, double(kWidth));
            y = std::clamp(y + (unit(rng) - 0.5) * 160, 0.0, double(kHeight));
        }
        scene.shapes.push_back(shape);
    }
    return scene;
}

// 2,000 characters of DejaVu Sans at 12 pixels, in lines of text; each distinct character's
// outline is kept once.
TScene Glyphs()
{
    TScene scene;
    FT_Library library;
    FT_Face face;
    // The face is opened only if the library started. On failure the empty scene is the signal the
    // registered benchmark looks for.
    if (FT_Init_FreeType(&library) || FT_New_Face(library, kFontPath, 0, &face))
        return scene;
    FT_Set_Pixel_Sizes(face, 0, 12);
    const std::string text = "Sphinx of black quartz, judge my vow! The quick brown fox jumps over 13 lazy dogs; "
                             "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS? (0123456789) [@#$%&*] ";
    // Indexed by the character's byte value; -1 marks a character whose outline hasn't been loaded
    // yet.
    std::vector<int> outlineOf(256, -1);
    std::vector<double> advance(256, 0);
    // The callbacks are plain function pointers and can't capture, so the output list and the
    // current point reach them through FreeType's user pointer. The current point is kept because
    // conic_to needs the start of its curve, which FreeType doesn't pass.
    struct TDecompose {
        std::vector<TSegment>* out;
        double lx, ly;
    };
    // Zeroing also clears shift and delta, so the coordinates arrive unscaled in 26.6 fixed point.
    FT_Outline_Funcs funcs = {};
    funcs.move_to = [](const FT_Vector* p, void* u) {
        auto* d = static_cast<TDecompose*>(u);
        // 64 units make a pixel, and FreeType's y runs up while the scene's runs down: (96, 640)
        // becomes (1.5, -10). Returning 0 lets the decomposition go on; another value would stop
        // it.
        d->lx = p->x / 64.0;
        d->ly = -p->y / 64.0;
        d->out->push_back({TSegment::kMove, {0, 0, d->lx}, {0, 0, d->ly}});
        return 0;
    };
    funcs.line_to = [](const FT_Vector* p, void* u) {
        auto* d = static_cast<TDecompose*>(u);
        d->lx = p->x / 64.0;
        d->ly = -p->y / 64.0;
        d->out->push_back({TSegment::kLine, {0, 0, d->lx}, {0, 0, d->ly}});
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* q, const FT_Vector* p, void* u) {
        auto* d = static_cast<TDecompose*>(u);
        const double qx = q->x / 64.0, qy = -q->y / 64.0, px = p->x / 64.0, py = -p->y / 64.0;
        // A quadratic curve is the same as a cubic whose control points lie two thirds of the way
        // from each end to the single control point. Along one axis, start 0, control 3 and end 6
        // give 0, 2, 4, 6. The start is still in lx and ly here, so they may be updated only
        // afterwards.
        d->out->push_back({TSegment::kCubic,
                           {d->lx + 2.0 / 3 * (qx - d->lx), px + 2.0 / 3 * (qx - px), px},
                           {d->ly + 2.0 / 3 * (qy - d->ly), py + 2.0 / 3 * (qy - py), py}});
        d->lx = px;
        d->ly = py;
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* p, void* u) {
        auto* d = static_cast<TDecompose*>(u);
        d->lx = p->x / 64.0;
        d->ly = -p->y / 64.0;
        d->out->push_back({TSegment::kCubic, {a->x / 64.0, b->x / 64.0, d->lx}, {-a->y / 64.0, -b->y / 64.0, d->ly}});
        return 0;
    };
    std::mt19937 rng(4);
    double x = 4, y = 14;
    size_t i = 0;
    // Counts drawn characters: a blank moves x on but adds no shape, so more than 2,000 characters
    // of the repeated text are used up.
    while (scene.shapes.size() < 2000) {
        const unsigned char c = text[i++ % text.size()];
        if (outlineOf[c] < 0) {
            FT_Load_Char(face, c, FT_LOAD_NO_BITMAP);
            scene.outlines.emplace_back();
            // The pointer into outlines holds only until the next emplace_back may move the
            // elements, so it is used at once. The advance is read in the same block because the
            // next FT_Load_Char overwrites the glyph slot.
            TDecompose d{&scene.outlines.back(), 0, 0};
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
            outlineOf[c] = int(scene.outlines.size() - 1);
            advance[c] = face->glyph->advance.x / 64.0;
        }
        if (c != ' ')
            scene.shapes.push_back({{}, RandomColour(rng), x, y, outlineOf[c]});
        x += advance[c];
        if (x > kWidth - 16) {
            x = 4;
            y += 15;
        }
    }
    // The scene holds its outlines as its own copies in pixels, so it doesn't need the face or the
    // library after this.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return scene;
}

const TScene& SceneNamed(const std::string& name)
{
    // The first call builds the four scenes together, whichever name it asks for. That happens
    // before a benchmark's timed loop, and each engine then draws the very same data.
    static const TScene polygons = Polygons(), curves = Curves(), strokes = Strokes(), glyphs = Glyphs();
    return name == "polygons" ? polygons : name == "curves" ? curves : name == "strokes" ? strokes : glyphs;
}

// Starts out opaque white, with no padding between rows. The runs don't clear it between rounds,
// so each round draws over the picture of the last and the time is that of drawing alone.
struct TCanvas {
    std::vector<uint32> pixels = std::vector<uint32>(size_t(kWidth) * kHeight, 0xFFFFFFFF);
};

TQRFixed Fx(double v) { return QRFloatToFixed(v); }

void RunTarvolin(benchmark::State& state, const TScene& scene)
{
    TCanvas canvas;
    TQRPixelMap map;
    map.Set(canvas.pixels.data(), kWidth * 4, kWidth, kHeight, 32, 32, 4, true, kQRPixelFormatPlain);
    // Each contour a path of its own, the later ones children of the first; strokes are open
    // polylines.
    const auto build = [](TQRPath& path, const std::vector<TSegment>& segments, bool close) {
        path.BeginPoints();
        // The root path itself holds the first contour. The lambda end takes contour by reference,
        // so it finishes whichever one is current.
        TQRPath* contour = &path;
        const auto end = [&] {
            if (close)
                contour->Finish();
            else
                contour->ComputeBounds();
        };
        for (const TSegment& s : segments) {
            if (s.kind == TSegment::kMove) {
                // The first move finds no points and stays in the root; a later one ends the
                // contour before it and starts a new child. Children are added to the root, not to
                // each other.
                if (contour->count > 0) {
                    end();
                    contour = new TQRPath;
                    path.AddChild(contour);
                    contour->BeginPoints();
                }
                contour->MoveTo({Fx(s.x[2]), Fx(s.y[2])});
            } else if (s.kind == TSegment::kLine) {
                contour->LineTo({Fx(s.x[2]), Fx(s.y[2])});
            } else {
                contour->CurveTo({Fx(s.x[0]), Fx(s.y[0])}, {Fx(s.x[1]), Fx(s.y[1])}, {Fx(s.x[2]), Fx(s.y[2])});
            }
        }
        // No move follows the last contour, so it has to be ended here. The root's bounds are
        // computed after that, once its children are complete.
        end();
        path.ComputeBounds();
    };
    std::vector<std::unique_ptr<TQRPath>> shared;
    for (const auto& segments : scene.outlines)
        build(*shared.emplace_back(std::make_unique<TQRPath>()), segments, true);
    std::vector<std::unique_ptr<TQRPath>> own;
    for (const TShape& shape : scene.shapes) {
        // Shapes with a shared outline get no entry in own, so its indexes aren't those of the
        // shapes.
        if (shape.outline >= 0)
            continue;
        TQRPath& path = *own.emplace_back(std::make_unique<TQRPath>());
        build(path, shape.segments, !scene.stroke);
        path.strokeWidth = Fx(scene.strokeWidth);
        path.lineStyle = TQRPath::kCapButt | TQRPath::kJoinBevel;
    }
    TQRScanConverter& sc = *QRScanConverterInstance();
    const TQRRect clip = {0, 0, kWidth, kHeight};
    for (auto _ : state) {
        size_t next = 0;
        for (const TShape& shape : scene.shapes) {
            // next moves on only for shapes with segments of their own, in the order own was
            // filled. Shapes with outlines -1, 3, -1 take own[0], shared[3], own[1].
            TQRPath& path = shape.outline >= 0 ? *shared[size_t(shape.outline)] : *own[next++];
            const TQRFixedMatrix m = {0x10000, 0, 0, 0x10000, Fx(shape.dx), Fx(shape.dy)};
            if (scene.stroke) {
                path.strokeColor = shape.colour;
                QRStrokePath(sc, path, kQRBlendNormalAlpha, m, map, clip);
            } else {
                // Set at each draw, since many shapes share one outline in different colours.
                path.fillColor = shape.colour;
                QRFillPath(sc, path, kQRBlendNormalAlpha, m, map, clip);
            }
        }
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
}

void RunAgg(benchmark::State& state, const TScene& scene)
{
    TCanvas canvas;
    agg::rendering_buffer buffer(reinterpret_cast<agg::int8u*>(canvas.pixels.data()), kWidth, kHeight, kWidth * 4);
    // Blue, green, red, alpha in memory is how a little-endian machine stores 0xAARRGGBB, so the
    // canvas has the same layout as for the other engines.
    agg::pixfmt_bgra32 format(buffer);
    agg::renderer_base<agg::pixfmt_bgra32> base(format);
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_bgra32>> renderer(base);
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_u8 scanline;
    const auto build = [](agg::path_storage& path, const std::vector<TSegment>& segments, bool close) {
        for (const TSegment& s : segments) {
            if (s.kind == TSegment::kMove) {
                if (close && path.total_vertices() > 0)
                    path.close_polygon();
                path.move_to(s.x[2], s.y[2]);
            } else if (s.kind == TSegment::kLine) {
                path.line_to(s.x[2], s.y[2]);
            } else {
                path.curve4(s.x[0], s.y[0], s.x[1], s.y[1], s.x[2], s.y[2]);
            }
        }
        if (close)
            path.close_polygon();
    };
    // own has a slot for every shape, so it can be indexed by i; slots of shapes with a shared
    // outline stay empty.
    std::vector<agg::path_storage> shared(scene.outlines.size()), own(scene.shapes.size());
    for (size_t i = 0; i < scene.outlines.size(); ++i)
        build(shared[i], scene.outlines[i], true);
    for (size_t i = 0; i < scene.shapes.size(); ++i)
        if (scene.shapes[i].outline < 0)
            build(own[i], scene.shapes[i].segments, !scene.stroke);
    for (auto _ : state) {
        for (size_t i = 0; i < scene.shapes.size(); ++i) {
            const TShape& shape = scene.shapes[i];
            const uint32 c = shape.colour;
            renderer.color(agg::rgba8((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 0xFF));
            // Drops the previous shape's cells, which would otherwise be drawn again in this
            // colour.
            rasterizer.reset();
            agg::path_storage& path = shape.outline >= 0 ? shared[size_t(shape.outline)] : own[i];
            if (scene.stroke) {
                agg::conv_stroke<agg::path_storage> stroke(path);
                stroke.width(scene.strokeWidth);
                stroke.line_join(agg::bevel_join);
                stroke.line_cap(agg::butt_cap);
                rasterizer.add_path(stroke);
            } else {
                agg::trans_affine_translation move(shape.dx, shape.dy);
                agg::conv_transform<agg::path_storage> moved(path, move);
                // The adaptors work as a chain that add_path pulls vertices through: the path is
                // moved first, then its curves are flattened. The stored path is left unchanged
                // for the next shape that uses it.
                agg::conv_curve<agg::conv_transform<agg::path_storage>> curves(moved);
                rasterizer.add_path(curves);
            }
            agg::render_scanlines(rasterizer, scanline, renderer);
        }
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
}

void RunCairo(benchmark::State& state, const TScene& scene)
{
    TCanvas canvas;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(canvas.pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
    cairo_t* cr = cairo_create(surface);
    const auto build = [&](const std::vector<TSegment>& segments, bool close) {
        cairo_new_path(cr);
        for (const TSegment& s : segments) {
            if (s.kind == TSegment::kMove) {
                // Needs no check for the first move, as Cairo ignores a close without a current
                // point.
                if (close)
                    cairo_close_path(cr);
                cairo_move_to(cr, s.x[2], s.y[2]);
            } else if (s.kind == TSegment::kLine) {
                cairo_line_to(cr, s.x[2], s.y[2]);
            } else {
                cairo_curve_to(cr, s.x[0], s.y[0], s.x[1], s.y[1], s.x[2], s.y[2]);
            }
        }
        if (close)
            cairo_close_path(cr);
        // The context only serves to record the path; the copy belongs to the caller and is
        // destroyed at the end of RunCairo.
        return cairo_copy_path(cr);
    };
    std::vector<cairo_path_t*> shared, own;
    for (const auto& outline : scene.outlines)
        shared.push_back(build(outline, true));
    for (const TShape& shape : scene.shapes)
        own.push_back(shape.outline < 0 ? build(shape.segments, !scene.stroke) : nullptr);
    // The last path built is still current in the context and would be drawn with the first shape.
    cairo_new_path(cr);
    cairo_set_line_width(cr, scene.strokeWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (auto _ : state) {
        for (size_t i = 0; i < scene.shapes.size(); ++i) {
            const TShape& shape = scene.shapes[i];
            const uint32 c = shape.colour;
            cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
            // Without the reset, each translation would add to those of the shapes before. The
            // path needs no such step, because cairo_stroke and cairo_fill clear it.
            cairo_identity_matrix(cr);
            cairo_translate(cr, shape.dx, shape.dy);
            cairo_append_path(cr, shape.outline >= 0 ? shared[size_t(shape.outline)] : own[i]);
            if (scene.stroke)
                cairo_stroke(cr);
            else
                cairo_fill(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
    for (cairo_path_t* path : shared)
        cairo_path_destroy(path);
    for (cairo_path_t* path : own)
        if (path)
            cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

const bool kRegistered = [] {
    for (const char* scene : {"polygons", "curves", "strokes", "glyphs"}) {
        const std::string name = scene;
        const auto add = [&](const char* engine, void (*run)(benchmark::State&, const TScene&)) {
            // The benchmark runs long after this initialiser has returned, so name and run are
            // captured by value.
            benchmark::RegisterBenchmark(("BM_Raster/" + name + "/" + engine).c_str(), [name, run](benchmark::State& state) {
                const TScene& s = SceneNamed(name);
                if (s.shapes.empty()) {
                    state.SkipWithError("the scene could not be made (font missing?)");
                    return;
                }
                run(state, s);
            })->Unit(benchmark::kMillisecond);
        };
        add("tarvolin", RunTarvolin);
        add("agg", RunAgg);
        add("cairo", RunCairo);
    }
    return true;
}();

} // namespace
