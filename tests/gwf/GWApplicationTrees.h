// The trees the application loads for a moment (the splash, the about box, the reset question)
// in a resource file of their own: a node holding a text part, found by its id, that records
// the values it is given.
#pragma once

#include "GWNodePart.h"
#include "GWPartRegistry.h"
#include "GWTypedValue.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "common/QRResourceTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace GWTest {

class TRecordingText final : public TGWLeafPart {
public:
    static inline std::vector<std::string> texts;
    static inline std::vector<int32> numbers;

    static void Create(TQRCountedPtr<TRecordingText>& out) { out.Adopt(new TRecordingText); }
    void SetValue(const void* value, TQRFourCC type, bool, bool) override
    {
        if (type == kGWTypeString) {
            const auto& text = *static_cast<const TQRString*>(value);
            texts.emplace_back(text.Buffer(), size_t(text.GetByteLength()));
        } else if (type == kGWTypeLong) {
            numbers.push_back(*static_cast<const int32*>(value));
        }
    }
};

// Registers the framework's classes and the text part, and puts a file with the trees on the
// chain for its life; the file, the chain and the registry are gone again afterwards.
class TApplicationTrees {
public:
    struct TTreeID {
        TQRFourCC type;
        int16 id;
    };

    explicit TApplicationTrees(const std::vector<TTreeID>& trees)
        : fPath(testing::TempDir() + "application-trees-" + std::to_string(getpid()) + ".rsr")
    {
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
        GWRegisterPart<TRecordingText>("TRecordingText");
        TRecordingText::texts.clear();
        TRecordingText::numbers.clear();
        std::vector<QRResourceTest::TRaw> resources;
        for (const TTreeID& tree : trees)
            resources.push_back({tree.type, tree.id, 0, std::nullopt, Tree()});
        QRResourceTest::WriteBytes(fPath, QRResourceTest::BuildRaw(resources));
        fFile = QRResourceTest::Open(fPath, false);
    }
    ~TApplicationTrees()
    {
        fFile.reset();
        QRResetResourceChain();
        TGWPartRegistry::Reset();
        std::remove(fPath.c_str());
    }
    TApplicationTrees(const TApplicationTrees&) = delete;
    TApplicationTrees& operator=(const TApplicationTrees&) = delete;

private:
    // A node with a 'VerT' and a 'Cred' text part.
    static std::string Tree()
    {
        auto block = [](const std::string& cls, const std::string& record) {
            return "PCls { ClsN \"" + cls + "\" RClN \"" + cls + "\" " + record + " }\n";
        };
        // One 'Chld' block per child.
        auto child = [&](TQRFourCC id) {
            return "Chld { " + block("TRecordingText", "Part { PIDT " + std::to_string(id) + " PVrs 1 }") + " } ";
        };
        return block("TGWNodePart", "Node { PIDT 1 " + child('VerT') + child('Cred') + "CInN 1 }");
    }

    std::string fPath;
    std::unique_ptr<TQRResourceFile> fFile;
};

} // namespace GWTest
