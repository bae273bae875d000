// What the batch tool tests share: fixture trees of resource files made with the core, component
// record bytes, and snapshots of whole trees to show that inputs never change.
#pragma once

#include "common/QRResourceTestSupport.h"

#include "QRComponentRecord.h"
#include "QRStream.h"
#include "VLBatchRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace VLBatchTest {

using QRResourceTest::TRaw;

// A resource to put into a fixture file.
struct TFixtureResource {
    TQRFourCC type;
    int16 id;
    std::string data;
    const char* name = nullptr;
    uint8 attributes = 0;
};

inline std::string Text(const TQRString& s)
{
    return std::string(s.Buffer(), size_t(s.GetByteLength()));
}

// A component record's 432 bytes.
inline std::string ComponentBytes(int32 family, int32 componentClass, const char* name, const char* subFamily,
                                  int32 version, int32 interfaceVersion, const char* description = "")
{
    TQRComponentRecord record;
    record.family = family;
    record.componentClass = componentClass;
    record.name.AssignCString(name);
    record.subFamilyName.AssignCString(subFamily);
    record.version = version;
    record.versionText.AssignCString("1.0");
    record.description.AssignCString(description);
    record.interfaceVersion = interfaceVersion;
    TQRResourceStream stream;
    QRWriteComponentRecord(stream, record);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetPosition()));
}

// The folder's file types: the filter every test passes, as the landed list would give it.
inline TQRFileTypeEntry ResourceFilter()
{
    TQRFileTypeEntry filter;
    filter.SetType(kVLTypeBatchFiles);
    filter.AddExtension(int32('rsr\0'));
    filter.AddExtension(int32('dta\0'));
    return filter;
}

class TBatchFolder : public QRResourceTest::TScratch {
protected:
    // A resource file written through the core at the path under the folder.
    void MakeResourceFile(const std::string& relative, const std::vector<TFixtureResource>& resources)
    {
        std::filesystem::create_directories(std::filesystem::path(At(relative)).parent_path());
        TQRCountedPtr<TQRFileBase> file = QRResourceTest::FileObject(At(relative));
        ASSERT_EQ(QRCreateResourceFile(file.Get(), kQRCreatorTarvolin, kQRTypeResourceFile, true), kQRNoError);
        TQRResourceFile resourceFile(file.Get(), true, false);
        ASSERT_TRUE(resourceFile.IsOnChain());
        for (const TFixtureResource& r : resources)
            ASSERT_EQ(QRResourceTest::Add(resourceFile, r.type, r.id, r.data, r.name, r.attributes), kQRNoError);
        ASSERT_EQ(resourceFile.Close(), kQRNoError);
    }

    // Everything the resource file at the path holds, read back through the core.
    std::vector<TRaw> ContentsOf(const std::string& relative)
    {
        auto file = QRResourceTest::Open(At(relative), false);
        EXPECT_TRUE(file->IsOnChain()) << relative;
        return QRResourceTest::Contents(*file);
    }

    // Every entry under the folder: files with their bytes, links with their targets, folders.
    std::map<std::string, std::string> Snapshot(const std::string& relative = "") const
    {
        std::map<std::string, std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(At(relative))) {
            std::string name = std::filesystem::relative(entry.path(), At(relative)).string();
            if (entry.is_symlink())
                entries[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
            else if (entry.is_directory())
                entries[name + "/"] = "";
            else
                entries[name] = QRResourceTest::ReadBytes(entry.path().string());
        }
        return entries;
    }

    // The path under the folder, relative, as a skipped file or written file names it.
    std::string Relative(const TQRString& path) const
    {
        std::string text = Text(path);
        return text.rfind(fRoot, 0) == 0 ? text.substr(fRoot.size()) : text;
    }
    std::vector<std::string> Written(const TVLBatchResult& result) const
    {
        std::vector<std::string> written;
        for (const TQRHeapString& path : result.written)
            written.push_back(Relative(path));
        return written;
    }
    // Each skip as "<reason> <id>: <relative path> <code>".
    std::vector<std::string> Skipped(const TVLBatchResult& result) const
    {
        std::vector<std::string> skipped;
        for (const TVLSkippedFile& skip : result.skipped) {
            TQRHeapString text;
            VLDescribeSkip(skip, text);
            std::string line = Text(text);
            size_t at = line.find(fRoot);
            if (at != std::string::npos)
                line.erase(at, fRoot.size());
            skipped.push_back(line);
        }
        return skipped;
    }
};

} // namespace VLBatchTest
