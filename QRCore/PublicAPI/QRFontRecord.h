// The font record of the tagged text format: a font specification as a block of its style
// ('Face'), size ('LogS'), name ('FntN') and inherited standard font ('UISt'), written under
// the tag of the field that owns it ('TxtS' and the like).
#pragma once

#include "QRTypes.h"

class TQRFontSpec;
class TQRStream;

// Writes nothing for a spec that inherits the default standard font with a plain style, so
// the owner must take a missing field as a fresh TQRFontSpec; unless always, for records whose
// field is never left out.
void TokenWriteFontSpec(TQRStream& stream, TQRFourCC tag, const TQRFontSpec& spec, bool always = false);
// One block; each field is applied in the order met. A malformed number, or a standard
// font index that names none, throws 0x80010024.
void TokenReadFontSpec(TQRStream& stream, TQRFontSpec& spec);
