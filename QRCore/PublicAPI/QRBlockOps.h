// Byte-block operations shared by the antialiased pipeline: sized blocks (path points,
// flattening buffers, glyph bitmaps), byte fill and move, and an in-place sort.
#pragma once

#include "QRTypes.h"

// A block of n bytes that remembers its size; null when memory is short or n is negative.
void* QRAllocSized(int32 n) noexcept;
// A new block of n bytes holding the first min(old, n) bytes of the old one, which is freed.
// Null when memory is short, and the old block is then kept.
void* QRReallocSized(void* block, int32 n) noexcept;
void QRFreeSized(void* block) noexcept;
// The n the block was made with; 0 for null.
int32 QRSizedBlockSize(const void* block) noexcept;

void QRFillBytes(void* p, int32 count, uint8 byte) noexcept;
// Correct for overlapping ranges.
void QRMoveBytes(void* destination, const void* source, int32 count) noexcept;

using TQRSortGreater = bool (*)(const void* a, const void* b);
// Not stable: median-of-three partitioning down to ranges of ten, then one insertion pass.
void QRSort(void* base, int32 count, int32 elementSize, TQRSortGreater isGreater);
