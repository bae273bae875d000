#include "VLPartStrings.h"

#include "QRException.h"
#include "QRMemMgr.h"

namespace {

bool IsDelimiter(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first character of the next value, left in the stream; comments and line breaks before
// it are passed. 0 at the end of the data.
char PeekValue(TQRStream& stream)
{
    char c;
    for (;;) {
        if (!stream.ReadChar(c))
            return 0;
        if (c == '#') {
            do {
                if (!stream.ReadChar(c))
                    return 0;
            } while (c != '\r' && c != '\n');
            continue;
        }
        if (!IsDelimiter(c))
            break;
    }
    stream.UnreadChar(c);
    return c;
}

} // namespace

void TVLPartTextWalker::Walk(const uint8* data, int32 size)
{
    if (!data || size <= 0)
        return;
    TQRMemoryStream stream;
    stream.InitOnBuffer(data, size, kQRStreamRead);
    ReadAll(stream);
}

void TVLPartTextWalker::ReadTag(TQRFourCC tag, TQRStream& stream)
{
    switch (PeekValue(stream)) {
    case '"': {
        const int32 start = stream.GetPosition();
        TQRHeapString value;
        TokenReadQuotedText(stream, value, true);
        if (tag != kVLTagRegistryName && tag != kVLTagClassName)
            TextValue(value, start, stream.GetPosition());
        break;
    }
    case '{':
        ReadBlock(stream);
        break;
    default:
        // The lexer reads a bare word whole, however long, so the walk stays in step.
        TokenSkipBlock(stream);
        break;
    }
}

void VLCollectPartStrings::TextValue(const TQRString& value, int32, int32)
{
    if (!fList.Append(TQRHeapString(value)))
        QR_THROW(kQRErrNoMemory);
}

void VLReplacePartStrings::TextValue(const TQRString& value, int32 start, int32 end)
{
    const uint32 index = uint32(fSpans.size());
    const bool changed = index < fList.GetCount() && !fList[index].Equals(value);
    fSpans.push_back({start, end, changed});
}

void VLReplacePartStrings::Replace(const uint8* data, int32 size)
{
    fSpans.clear();
    Walk(data, size);
    QR_CHECK(fSpans.size() <= fList.GetCount());
    TokenSetDefaultState(fOut);
    // Each write clears the stream's flags: a failure is kept as it happens.
    bool failed = false;
    const auto copy = [&](int32 from, int32 to) {
        fOut.WriteBytes(data + from, to - from);
        failed = failed || fOut.HasError();
    };
    int32 copied = 0;
    for (uint32 i = 0; i < fSpans.size(); ++i) {
        const TSpan& span = fSpans[i];
        if (!span.changed)
            continue;
        copy(copied, span.start);
        TokenWriteQuoted(fOut, fList[i]);
        failed = failed || fOut.HasError();
        copied = span.end;
    }
    copy(copied, size);
    if (failed)
        QR_THROW(kQRErrNoMemory);
}

uint8* VLReplacePartStrings::GetResult(int32& size)
{
    size = fOut.GetPosition();
    return fOut.DetachData();
}
