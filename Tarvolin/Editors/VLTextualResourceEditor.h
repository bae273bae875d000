// The textual editor's codec: any resource's bytes as one text, up to the first zero byte (or
// all of them), without character-set conversion; written back as the text and one zero byte.
// Bytes after the first zero are not text and are not kept: binary data belongs in the hex
// editor.
#pragma once

#include "QRStream.h"
#include "QRString.h"
#include "QRTypes.h"

// Names the editor; no resource is stored under it.
constexpr TQRFourCC kVLTypeTextualEditor = 'TREd';

// Replaces the text by the bytes before the first zero.
void VLDecodeText(const uint8* data, int32 size, TQRHeapString& text);
void VLEncodeText(const TQRString& text, TQRBinaryStream& stream);
