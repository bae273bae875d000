// What the visual part editor's tests share: part trees built in code from a nested
// description, written through the part stream to compare them, and a registry holding the
// framework's, the program's and the part editor's classes for one test.
#pragma once

#include "VLDocument.h"
#include "VLEditorParts.h"
#include "VLPartEditorClasses.h"
#include "VLPartEditorPlugin.h"

#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "QRMemMgr.h"

#include "QRUIImage.h"

#include "gwf/GWPartStreamSupport.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VLPartTreeTest {

using GWTest::ReadPartText;
using GWTest::TTree;
using GWTest::WrittenPart;

// One part by its registry name, with its id, bounds and children.
struct TPartSpec {
    const char* name;
    TQRFourCC id = 0;
    TQRRect bounds = {0, 0, 20, 20};
    std::vector<TPartSpec> children = {};
};

inline TQRCountedPtr<TGWLeafPart> BuildPart(const TPartSpec& spec)
{
    TQRCountedPtr<TGWLeafPart> part;
    TGWPartRegistry::Create(TQRString255(spec.name), 0, part, true);
    part->SetID(spec.id);
    part->SetBounds(spec.bounds, false, false);
    auto* node = dynamic_cast<TGWNodePart*>(part.Get());
    EXPECT_TRUE(node || spec.children.empty()) << spec.name << " holds no children";
    for (const TPartSpec& child : spec.children)
        node->AddChild(BuildPart(child).Get());
    return part;
}

// The tree of the description, detached when it goes.
inline TTree BuildTree(const TPartSpec& spec)
{
    return TTree(BuildPart(spec));
}

// The tree's bytes as a block the caller owns, as a resource holds them.
inline uint8* TreeBlock(TGWLeafPart& root, int32& size)
{
    const std::string text = WrittenPart(root);
    size = int32(text.size());
    auto* block = static_cast<uint8*>(QRMemMgr::Allocate(text.size()));
    text.copy(reinterpret_cast<char*>(block), text.size());
    return block;
}

// The text between double quotes, as the part stream writes a name.
inline std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

inline std::string Text(const uint8* data, int32 size)
{
    return data ? std::string(reinterpret_cast<const char*>(data), size_t(size)) : std::string();
}

// Every test starts with the program's classes registered, in start-up order, and its data file
// open for the images parts load; it leaves an empty registry.
class TPartEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fData = QROpenDataFile();
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        VLRegisterCoreParts();
        VLRegisterEditorParts();
        RegisterPartEditorClasses();
    }
    void TearDown() override
    {
        VLResetPluginDescriptors();
        TGWPartRegistry::Reset();
        QRFreeUIImageCache();
        fData.reset();
        QRResetResourceChain();
    }

    std::unique_ptr<TQRResourceFile> fData;
};

} // namespace VLPartTreeTest
