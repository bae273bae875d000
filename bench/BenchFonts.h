// Loads a font file's faces into the list that a benchmark keeps for its whole run.
#pragma once

#include "QRFile.h"
#include "QRFontList.h"

inline void BenchAddFontFile(TQRPtrArray<TQRFont>& fonts, const char* path)
{
    fonts.SetGrowByPercent();
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetPath(TQRHeapString(path), false);
    QRAddFontFile(*file.Get(), fonts);
}
