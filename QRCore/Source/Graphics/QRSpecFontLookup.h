// The font list's look-up of a spec's font for the graphics code that holds it no longer than
// the list does.
#pragma once

class TQRFont;
class TQRFontSpec;

// The font QRFindSpecFont hands out, without a reference: the list holds it while its change
// count stays the same. nullptr when there is none.
TQRFont* QRFindSpecFontHeld(const TQRFontSpec& spec);
