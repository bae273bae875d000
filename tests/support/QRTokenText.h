// Streams over test texts for the tagged text tests.
#pragma once

#include "QRStream.h"

#include <memory>
#include <string>
#include <string_view>

// A read stream over an exactly sized copy of the text, so that AddressSanitizer sees any
// read past its end.
class TQRTextReader {
public:
    explicit TQRTextReader(std::string_view text)
        : fBytes(std::make_unique<char[]>(text.size() + (text.empty() ? 1 : 0)))
    {
        text.copy(fBytes.get(), text.size());
        // A length of 0 would take the length of a NUL-terminated text: give it an empty one.
        stream.InitOnBuffer(fBytes.get(), int32(text.size()), kQRStreamRead);
    }

    TQRMemoryStream stream;

private:
    std::unique_ptr<char[]> fBytes;
};

// What a memory stream over its own block holds so far.
inline std::string QRWrittenText(TQRMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
}

// The text with each "\n" turned into the writer's CR LF.
inline std::string QRWriterLines(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}
