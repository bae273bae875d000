// What the part-stream tests share: texts with the writer's line ends, parts written and read
// through the registry, and a registry that holds the framework's classes for one test.
#pragma once

#include "GWPartRegistry.h"
#include "QRException.h"
#include "QRStream.h"
#include "QRToken.h"

#include "support/QRTokenText.h"

#include <gtest/gtest.h>

#include <string>

namespace GWTest {

inline std::string Lines(const std::string& text)
{
    return QRWriterLines(text);
}

inline std::string WrittenPart(TGWLeafPart& part)
{
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    TGWPartRegistry::WritePart(stream, part);
    return QRWrittenText(stream);
}

// A tree that is detached when the holder goes: children hold their parent.
class TTree {
public:
    TTree() = default;
    explicit TTree(TQRCountedPtr<TGWLeafPart> part) : fPart(std::move(part)) {}
    TTree(TTree&& other) noexcept : fPart(std::move(other.fPart)) {}
    TTree& operator=(TTree&& other) noexcept
    {
        Drop();
        fPart = std::move(other.fPart);
        return *this;
    }
    ~TTree() { Drop(); }

    TGWLeafPart* operator->() const noexcept { return fPart.Get(); }
    TGWLeafPart* Get() const noexcept { return fPart.Get(); }
    const TQRCountedPtr<TGWLeafPart>& Ptr() const noexcept { return fPart; }
    explicit operator bool() const noexcept { return bool(fPart); }

private:
    void Drop() noexcept
    {
        if (fPart)
            fPart->Detach();
        fPart = nullptr;
    }
    TQRCountedPtr<TGWLeafPart> fPart;
};

inline TTree ReadPartText(const std::string& text)
{
    TQRTextReader reader(text);
    TQRCountedPtr<TGWLeafPart> part;
    TGWPartRegistry::ReadPart(reader.stream, part);
    return TTree(std::move(part));
}

// The code of the exception that reading the text throws, 0 without one.
inline int32 ReadFailure(const std::string& text)
{
    try {
        ReadPartText(text);
    } catch (const TQRException& e) {
        return e.GetCode();
    }
    return 0;
}

// Every test starts with the framework's classes registered and leaves an empty registry.
class TRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TGWPartRegistry::Reset();
        RegisterFrameworkParts();
    }
    void TearDown() override { TGWPartRegistry::Reset(); }
};

} // namespace GWTest
