// The drivers that put shapes through the scan converter: fill into a 32-bit pixel map,
// fill into an 8-bit glyph mask, stroke, and ovals as polygons.
#pragma once

#include "QRBezierFlattener.h"
#include "QRComposite.h"
#include "QRPath.h"
#include "QRPixelMap.h"
#include "QRScanConverter.h"

// The path's edges and its children's, through the matrix. Curves wholly above or below the
// clip's rows are not flattened.
void QRAddPathEdges(TQREdgeSink& sink, TQRBezierFlattener* flattener, const TQRPath& path,
                    const TQRFixedMatrix& matrix, const TQRRect& clip);

// With the path's fill colour and fill opacity, by its fill rule.
void QRFillPath(TQREdgeSink& sink, TQRPath& path, int32 blendKind, const TQRFixedMatrix& matrix, TQRPixelMap& target,
                const TQRRect& clip, const TQRBlendArgs* extra = nullptr);
// Coverage accumulated into a one-byte-per-pixel mask, at full opacity.
void QRFillPathMask(TQREdgeSink& sink, TQRPath& path, const TQRFixedMatrix& matrix, TQRPixelMap& mask,
                    const TQRRect& clip);
// With the stroke colour and stroke opacity; the stroke width is in device pixels.
void QRStrokePath(TQREdgeSink& sink, TQRPath& path, int32 blendKind, const TQRFixedMatrix& matrix,
                  TQRPixelMap& target, const TQRRect& clip, const TQRBlendArgs* extra = nullptr);

// QRStrokePath of QRBuildRectPath's contour through rect, drawn without the stroker and the
// scan converter where that gives every pixel exactly as they do: an identity matrix, corners
// on the half-pixel grid, a whole-pixel width no larger than the rect's sides, bevelled corners
// (a bevel join, or a miter whose limit is below a right angle's ratio), a 32-bit target of at
// most kQRDirectStrokeLimit pixels a side with the stroke within that distance of its origin,
// and a blend kind that treats each pixel alone (not dissolve). Only the path's stroke
// attributes are read.
constexpr int32 kQRDirectStrokeLimit = 0x3FFF;
bool QRCanStrokeRectDirect(const TQRFixedRect& rect, const TQRPath& stroke, int32 blendKind,
                           const TQRFixedMatrix& matrix, const TQRPixelMap& target);
void QRStrokeRectDirect(const TQRFixedRect& rect, const TQRPath& stroke, int32 blendKind, TQRPixelMap& target,
                        const TQRRect& clip);

// The ellipse inscribed in rect as a polygon of QROvalEdgeCount edges, clockwise, through the
// matrix; nothing when it lies wholly above or below the window's rows.
void QRAddOvalEdges(TQREdgeSink& sink, const TQRFixedRect& rect, const TQRFixedMatrix& matrix, const TQRRect& window);
// 2 pi sqrt(width), 8 to 300.
int32 QROvalEdgeCount(double widthPixels);

// The frame every driver shares: the device bounds are clipped to the clip rect and the
// target, the target is narrowed to a window over them, the sink begins over the window and
// addEdges adds the shape through the matrix moved to the window's origin; then the rows go to
// the span callback with the context, whose window and origin are filled in. False when
// nothing was drawn.
using TQRAddEdgesProc = void (*)(TQREdgeSink& sink, const TQRFixedMatrix& matrix, const TQRRect& window, void* data);
bool QRRenderEdges(TQREdgeSink& sink, const TQRFixedRect& deviceBounds, uint8 fillRule, const TQRFixedMatrix& matrix,
                   TQRPixelMap& target, const TQRRect& clip, TQRSpanProc span, TQRSpanContext& context,
                   TQRAddEdgesProc addEdges, void* data);
