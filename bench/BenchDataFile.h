// The program's data file, opened for a benchmark's scene as the program opens it (its target
// defines QR_DATA_FILE).
#pragma once

#include <memory>

#include "QRFile.h"
#include "QRResourceFile.h"

inline std::unique_ptr<TQRResourceFile> BenchOpenDataFile()
{
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetFullPath(TQRHeapString(QR_DATA_FILE), false);
    auto data = std::make_unique<TQRResourceFile>(file.Get(), false, false);
    data->KeepWholeFile();
    return data;
}
