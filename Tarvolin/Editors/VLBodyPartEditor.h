// The 'Body' codec of the skin editor: a skin is the framework's body record in the tagged
// text format. The window, the tests and the fuzz program share these two.
#pragma once

#include "GWBody.h"
#include "QRCountedPtr.h"
#include "QRStream.h"
#include "QRTypes.h"

// A new skin read from the bytes; no bytes read as an empty skin. Bad text throws the tagged-text
// readers' code, and out is then left as it was.
void VLDecodeBody(const uint8* data, int32 size, TQRCountedPtr<TGWBody>& out);
// The record as the framework reads it back, its text written to the stream as bytes, so that a
// binary stream takes it unchanged.
void VLEncodeBody(TGWBody& body, TQRStream& stream);
