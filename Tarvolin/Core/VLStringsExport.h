// Writes every text of a resource document into "<file>.strings" beside it, for review and
// translation: a title line, one header per type, and one line per text of each resource.
// Lines end with a single carriage return.
#pragma once

#include "QRTypes.h"

class TVLRootNode;

// The file is replaced only when it was written whole: a failure leaves the old one and answers
// its code. An untitled document writes nothing: an alert says it has no file and the answer is
// 0x80017536. Entries keep their bytes and marks as they were before.
int32 VLExportStrings(TVLRootNode& root);
