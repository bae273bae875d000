#include "VLBodyPartEditor.h"

#include "QRException.h"

namespace {

constexpr const char* kSource = QRSourcePath(__FILE__);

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
    // Written as text first: a binary stream would give the values its binary layout.
    TQRMemoryStream text;
    body.Write(text);
    if (text.HasError())
        QRThrow(kQRErrNoMemory, kSource, __LINE__);
    stream.WriteBytes(text.GetData(), text.GetPosition());
}
