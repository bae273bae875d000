// A resource file opened read-only by path at the head of the chain, as the program opens its data
// file. Never null: a refused path leaves the file off the chain, so callers check IsOnChain and
// GetOpenError alone.
#pragma once

#include "QRFile.h"
#include "QRResourceFile.h"
#include "QRString.h"

#include <memory>

inline std::unique_ptr<TQRResourceFile> QROpenResourceFileAtPath(const char* path)
{
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    if (path)
        file->SetFullPath(TQRHeapString(path), false);
    return std::make_unique<TQRResourceFile>(file.Get(), false, false);
}
