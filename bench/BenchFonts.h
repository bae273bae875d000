// Loads font files' faces into the list that a benchmark keeps for its whole run.
#pragma once

#include "QRFile.h"
#include "QRFontList.h"
#include "QRFontSpec.h"

inline void BenchAddFontFile(TQRPtrArray<TQRFont>& fonts, const char* path)
{
    fonts.SetGrowByPercent();
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetPath(TQRHeapString(path), false);
    QRAddFontFile(*file.Get(), fonts);
}

// The file's faces, the first of them made the standard family.
inline void BenchSetStandardFont(TQRPtrArray<TQRFont>& fonts, const char* path)
{
    BenchAddFontFile(fonts, path);
    if (fonts.GetCount() > 0)
        QRSetStandardFontFamily(0, *fonts[0].Get());
}
