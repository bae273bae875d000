// A growable list of heap strings: made empty, destroyed on removal.
#pragma once

#include "QRArray.h"
#include "QRString.h"

using TQRStringArray = TQRArray<TQRHeapString>;
