// Frames, bevels, etched lines, colour wells and embossed text in the colours of the global
// colour scheme: 6 light, 7 medium, 10 dark, 13 emboss. Edges are chains of lines that stop
// short of their end point, as the ports draw them; the port's colours come back afterwards.
#pragma once

#include "QRRGB48.h"
#include "QRRect.h"
#include "QRTypes.h"

class TQRPort;
class TQRString;

// Nothing for an empty text; when embossed, first the text one pixel to the right in the
// emboss colour, then the text in the colour.
void QRDrawEmbossedText(TQRPort& port, const TQRString& text, const TQRRGB48& color, const TQRRect& rect,
                        bool embossed, int32 alignment, int32 flags);
// Right and bottom edges in the colour, left and top in the light colour.
void QRDrawTwoToneFrame(TQRPort& port, const TQRRect& rect, const TQRRGB48& color);
// The line in the light colour, then beside it (one pixel right of a vertical line, below any
// other) in the colour.
void QRDrawEtchedLine(TQRPort& port, const TQRPoint& from, const TQRPoint& to, const TQRRGB48& color);
// Light left and top edges, a medium inner bottom and right, and an outer bottom and right
// that are dark when dark is set, else light.
void QRDrawRaisedFrame(TQRPort& port, const TQRRect& rect, bool dark);
// Light bottom and right edges, dark left and top, a medium inner left and top.
void QRDrawSunkenFrame(TQRPort& port, const TQRRect& rect);
// A swatch of the colour in a bevel: dark (or, disabled, light) outer bottom and right, medium
// outer top and left; inside them the colour's shade (each channel less a third) at bottom
// and right and the light colour at top and left; the rest in the colour, or light when
// disabled.
void QRDrawColorWell(TQRPort& port, const TQRRect& rect, const TQRRGB48& color, bool enabled);
// The pressed swatch: dark outer top and left, medium outer right and bottom; inside them the
// light colour at bottom and right and the shade at top and left; the rest in the colour.
void QRDrawColorWellEdges(TQRPort& port, const TQRRect& rect, const TQRRGB48& color);
