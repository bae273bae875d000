#include "VLBodyPartEditor.h"

#include "QRException.h"
#include "QRMemMgr.h"

#include <memory>

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

struct TFreeBlock {
    void operator()(void* block) const noexcept { QRMemMgr::Free(block); }
};

} // namespace

void VLDecodeBody(const uint8* data, int32 size, TQRCountedPtr<TGWBody>& out)
{
    TQRCountedPtr<TGWBody> body;
    TGWBody::Create(body);
    if (data && size > 0) {
        TQRMemoryStream stream;
        stream.InitOnBuffer(data, size, kQRStreamRead);
        body->ReadTaggedBlock(stream);
    }
    out = body;
}

void VLEncodeBody(TGWBody& body, TQRStream& stream)
{
    // The text is written into a block of its measured size: a memory stream's own block is
    // too small for a skin of many slices.
    TQRCountingStream counter;
    body.Write(counter);
    const int32 size = counter.GetCount();
    if (size <= 0)
        return;
    std::unique_ptr<uint8, TFreeBlock> block(static_cast<uint8*>(QRMemMgr::Allocate(size)));
    if (!block)
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    TQRMemoryStream text;
    text.InitOnBuffer(block.get(), size, kQRStreamRead | kQRStreamWrite);
    body.Write(text);
    if (text.HasError() || text.GetPosition() != size)
        QRThrow(kQRErrInternal, kSource, __LINE__);
    stream.WriteBytes(block.get(), size);
}
