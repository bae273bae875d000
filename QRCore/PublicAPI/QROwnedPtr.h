// Owned (not shared) objects and blocks: deleted, never released, when the pointer is cleared.
#pragma once

#include "QRMemMgr.h"

#include <memory>

// Objects are deleted through their destructor; delete goes through QRMemMgr.
template <class T>
using TQROwnedPtr = std::unique_ptr<T>;

struct TQRBlockDeleter {
    void operator()(void* block) const noexcept { QRMemMgr::Delete(block); }
};

// A plain block from QRMemMgr, given back with QRMemMgr::Delete.
using TQROwnedBlock = std::unique_ptr<void, TQRBlockDeleter>;
