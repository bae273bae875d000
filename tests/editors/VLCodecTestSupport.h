// What the codec tests share: bytes as strings, a stream's output, a bijective character-set
// table, and the built data file's resources of a type.
#pragma once

#include "QRResource.h"
#include "QRResourceFile.h"
#include "QRStream.h"
#include "QRString.h"
#include "common/QRResourceTestSupport.h"
#include "manifest/DataFileFixture.h"
#include "support/QRFuzzSeed.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace VLCodecTest {

using QRResourceTest::Hex;

inline const uint8* Data(const std::string& bytes)
{
    return reinterpret_cast<const uint8*>(bytes.data());
}

inline int32 Size(const std::string& bytes)
{
    return int32(bytes.size());
}

inline std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// What an encoder writes into a growing stream.
template <class TWrite>
std::string Written(TWrite write)
{
    TQRResourceStream stream;
    write(stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
}

inline std::string Counted(const std::string& text)
{
    std::string counted(1, char(text.size()));
    return counted.append(text);
}

// While it lives, file byte 0xE9 reads as native 0xC9 and back, 0xC9 as 0xE9, every other byte
// as itself (0 and 27 aside, which the table format reserves).
class TSwappingCharsetTable {
public:
    TSwappingCharsetTable()
    {
        uint8 map[256];
        for (int32 i = 0; i < 256; ++i)
            map[i] = uint8(i);
        std::swap(map[0xE9], map[0xC9]);
        std::vector<uint8> bytes(514, 0);
        for (int32 d = 0; d < 2; ++d)
            for (int32 h = 0; h < 16; ++h)
                for (int32 l = 0; l < 16; ++l)
                    bytes[size_t(256 * d + 16 * l + h)] = map[16 * h + l];
        EXPECT_EQ(QRLoadCharsetTable(bytes.data(), int32(bytes.size())), kQRNoError);
    }
    ~TSwappingCharsetTable() { QRFreeCharsetTable(); }
    TSwappingCharsetTable(const TSwappingCharsetTable&) = delete;
    TSwappingCharsetTable& operator=(const TSwappingCharsetTable&) = delete;
};

// Every resource of the type in the file (the built data file of TDataFileTest): id and bytes.
inline std::vector<std::pair<int16, std::string>> Resources(TQRResourceFile& file, TQRFourCC type)
{
    std::vector<std::pair<int16, std::string>> all;
    for (int32 i = 1; i <= file.CountResources(type); ++i) {
        TQRResource* resource = nullptr;
        if (file.GetIndResource(type, i, &resource, true) != kQRNoError || !resource)
            continue;
        all.emplace_back(resource->GetID(), QRResourceTest::Data(resource));
        resource->Release();
    }
    return all;
}

} // namespace VLCodecTest
