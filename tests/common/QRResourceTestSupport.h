// What the resource-file tests share: a scratch folder, file objects, raw bytes, and a writer
// of resource files with layouts of its own, independent of the code under test.
#pragma once

#include "QRFile.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRString.h"
#include "QRTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

namespace QRResourceTest {

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Big-endian words appended to bytes, or written over them.
inline void Append16(std::string& s, uint32 v)
{
    s += char(v >> 8);
    s += char(v);
}
inline void Append32(std::string& s, uint32 v)
{
    Append16(s, v >> 16);
    Append16(s, v);
}
inline void Poke16(std::string& s, size_t at, uint32 v)
{
    s[at] = char(v >> 8);
    s[at + 1] = char(v);
}
inline void Poke32(std::string& s, size_t at, uint32 v)
{
    Poke16(s, at, v >> 16);
    Poke16(s, at + 2, v);
}

// "00 01 ff" and the like; blanks are ignored.
inline std::string Hex(const std::string& text)
{
    std::string bytes;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes += char(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

inline TQRCountedPtr<TQRFileBase> FileObject(const std::string& path)
{
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetFullPath(TQRHeapString(path.c_str()), false);
    return file;
}

inline std::unique_ptr<TQRResourceFile> Open(const std::string& path, bool readWrite = true, bool preload = false)
{
    return std::make_unique<TQRResourceFile>(FileObject(path).Get(), readWrite, preload);
}

// A detached handle holding a copy of the bytes; name null means unnamed.
inline TQRResource* NewResource(TQRFourCC type, int16 id, const std::string& bytes, const char* name = nullptr)
{
    auto* resource = new TQRResource(nullptr, int32(bytes.size()), id, type, TQRString255(name ? name : ""));
    if (!bytes.empty())
        std::memcpy(resource->data, bytes.data(), bytes.size());
    if (name)
        resource->SetNamed(true);
    return resource;
}

// Adds a resource and gives up the caller's reference; the changed entry keeps the handle.
inline int32 Add(TQRResourceFile& file, TQRFourCC type, int16 id, const std::string& bytes,
                 const char* name = nullptr, uint8 attributes = 0)
{
    TQRResource* resource = NewResource(type, id, bytes, name);
    int32 error = file.AddResource(resource);
    if (error == kQRNoError && attributes)
        resource->SetAttributes(attributes | kQRResChanged);
    resource->Release();
    return error;
}

inline std::string Data(const TQRResource* resource)
{
    return std::string(reinterpret_cast<const char*>(resource->data), size_t(resource->size));
}

// The data of (type, id), or nullopt.
inline std::optional<std::string> Fetch(TQRResourceFile& file, TQRFourCC type, int16 id)
{
    TQRResource* resource = nullptr;
    if (file.GetResource(type, id, &resource, true) != kQRNoError)
        return std::nullopt;
    std::string bytes = Data(resource);
    resource->Release();
    return bytes;
}

// A file cut short by another program at the first view asked of it, which it then gives or not.
class TFileCutAtView : public TQRFile {
public:
    TFileCutAtView(bool givesViews, uint64 keep) : fGivesViews(givesViews), fKeep(keep) {}
    int32 View(uint64 offset, uint64 count, TQRFileView& out) override
    {
        const int32 error = fGivesViews ? TQRFile::View(offset, count, out) : kQRErrNotImplemented;
        EXPECT_EQ(::truncate(GetPathText().Buffer(), off_t(fKeep)), 0);
        return error;
    }

private:
    bool fGivesViews;
    uint64 fKeep;
};

// One resource as a file holds it.
struct TRaw {
    TQRFourCC type;
    int16 id;
    uint8 attributes;
    std::optional<std::string> name;
    std::string data;

    friend bool operator==(const TRaw&, const TRaw&) = default;
};

// Everything a file holds that can be read, in map order, through the code under test.
inline std::vector<TRaw> Contents(TQRResourceFile& file)
{
    std::vector<TRaw> all;
    for (int32 t = 1; t <= file.CountTypes(); ++t) {
        TQRFourCC type = 0;
        file.GetIndType(&type, t);
        for (int32 i = 1; i <= file.CountResources(type); ++i) {
            TQRResource* resource = nullptr;
            if (file.GetIndResource(type, i, &resource, true) != kQRNoError)
                continue;
            std::optional<std::string> name;
            if (resource->IsNamed())
                name = std::string(resource->GetName().Buffer(), size_t(resource->GetName().GetByteLength()));
            all.push_back({type, resource->GetID(), uint8(resource->GetAttributes() & ~kQRResChanged), name, Data(resource)});
            resource->Release();
        }
    }
    return all;
}

// Writes resource files the way another writer of the format might: the data area anywhere
// behind the header, padding between blocks, the map before the data, names in reverse order,
// bytes in the header's reserved area.
struct TRawLayout {
    uint32 dataOffset = 256;
    uint32 padding = 0;
    bool mapFirst = false;
    bool namesReversed = false;
    uint8 reservedByte = 0;
};

inline std::string BuildRaw(const std::vector<TRaw>& resources, const TRawLayout& layout = {})
{
    std::vector<TQRFourCC> types;
    for (const TRaw& r : resources)
        if (std::find(types.begin(), types.end(), r.type) == types.end())
            types.push_back(r.type);

    std::string data;
    std::vector<uint32> offsets;
    for (const TRaw& r : resources) {
        offsets.push_back(uint32(data.size()));
        Append32(data, uint32(r.data.size()));
        data += r.data;
        data.append(layout.padding, '\x55');
    }
    std::string names;
    std::vector<int32> nameOffsets(resources.size(), -1);
    for (size_t k = 0; k < resources.size(); ++k) {
        size_t i = layout.namesReversed ? resources.size() - 1 - k : k;
        if (!resources[i].name)
            continue;
        nameOffsets[i] = int32(names.size());
        names += char(resources[i].name->size());
        names += *resources[i].name;
    }

    const uint32 nameList = 30 + 8 * uint32(types.size()) + 12 * uint32(resources.size());
    const uint32 mapLength = nameList + uint32(names.size());
    const uint32 mapOffset = layout.mapFirst ? 256 : layout.dataOffset + uint32(data.size());
    const uint32 dataOffset = layout.mapFirst ? layout.dataOffset + mapLength : layout.dataOffset;

    std::string words;
    Append32(words, dataOffset);
    Append32(words, mapOffset);
    Append32(words, uint32(data.size()));
    Append32(words, mapLength);

    std::string map = words;
    Append32(map, 0);
    Append16(map, 0);
    Append16(map, 0);
    Append16(map, 28);
    Append16(map, nameList);
    Append16(map, types.empty() ? 0xFFFF : uint32(types.size() - 1));
    std::string refs;
    uint32 refList = 2 + 8 * uint32(types.size());
    for (TQRFourCC type : types) {
        uint32 count = 0;
        for (size_t i = 0; i < resources.size(); ++i) {
            if (resources[i].type != type)
                continue;
            ++count;
            Append16(refs, uint16(resources[i].id));
            Append16(refs, uint16(nameOffsets[i]));
            Append32(refs, uint32(resources[i].attributes) << 24 | offsets[i]);
            Append32(refs, 0);
        }
        Append32(map, uint32(type));
        Append16(map, count - 1);
        Append16(map, refList);
        refList += 12 * count;
    }
    map += refs + names;

    std::string header = words;
    header.append(256 - header.size(), char(layout.reservedByte));
    std::string file = header;
    if (layout.mapFirst) {
        file += map;
        file.resize(dataOffset, '\0');
        file += data;
    } else {
        file.resize(dataOffset, '\0');
        file += data + map;
    }
    return file;
}

// A scratch folder per test; the chain starts empty and every file a test opens is closed.
class TScratch : public TQRTempFolder {
protected:
    void SetUp() override
    {
        TQRTempFolder::SetUp();
        QRResetResourceChain();
    }

    std::string Path(const std::string& leaf) const { return At(leaf); }
    // The names in the folder, sorted.
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fRoot))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A file holding the resources, as another writer made it.
    std::string MakeFile(const std::string& leaf, const std::vector<TRaw>& resources)
    {
        std::string path = Path(leaf);
        WriteBytes(path, BuildRaw(resources));
        return path;
    }
    // A fresh empty resource file.
    std::string Create(const std::string& leaf)
    {
        std::string path = Path(leaf);
        EXPECT_EQ(QRCreateResourceFile(FileObject(path).Get(), kQRCreatorTarvolin, kQRTypeResourceFile), kQRNoError);
        return path;
    }
};

} // namespace QRResourceTest
