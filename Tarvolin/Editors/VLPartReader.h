// Reading and writing the trees the visual editor edits. The editing reader gives every part
// either the class of its plug-in or, for a class without one, a plain node or leaf that keeps
// the registry name it was read with; so nothing of the program (no live window, no support
// window) is ever built from a user's tree. It decides by the registry's look-ups alone and
// constructs nothing to find out.
#pragma once

#include "GWPartRegistry.h"

#include <memory>

class TVLEditingPartReader final : public TGWPartReader {
public:
    // A name nothing is registered under throws 0x8001753b.
    void CreatePart(TQRStream& stream) override;
};

std::unique_ptr<TGWPartReader> VLNewEditingPartReader();

// The editing reader for its life; the factory before it comes back on every exit.
class TVLEditingReaderScope {
public:
    TVLEditingReaderScope() : fScope(&VLNewEditingPartReader) {}

private:
    TGWReaderFactoryScope fScope;
};

// Copies of the parts through the part stream, read as the editor reads its trees: plug-in
// classes and plain parts only.
std::unique_ptr<TQRPtrArray<TGWLeafPart>> VLCopyForEditing(const TQRPtrArray<TGWLeafPart>& parts);

// The part as the part stream writes it, in a new block the caller owns; null (size 0) when
// the stream fails.
uint8* VLWritePartData(TGWLeafPart& part, int32& size);
