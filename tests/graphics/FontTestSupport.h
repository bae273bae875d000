// Fonts for tests: the interface font files where the build copied them, a fixed system font
// catalogue made of them, and a fixture that gives each test a font list of its own.
#pragma once

#include "QRFile.h"
#include "QRFontList.h"
#include "QRFontSpec.h"
#include "QRPort.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

inline std::string InterfaceFontPath(const char* name)
{
    return std::string(QR_INTERFACE_FONT_DIR) + "/" + name;
}
inline const std::string kSansPath = InterfaceFontPath("LumoSans.ttf");
inline const std::string kItalicPath = InterfaceFontPath("LumoSansItalic.ttf");

inline TQRCountedPtr<TQRFileBase> FontFile(const std::string& path)
{
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetPath(TQRHeapString(path.c_str()), false);
    return file;
}

// The file at the path as a font; fails the test when it does not load.
inline TQRFontPtr LoadFont(const std::string& path)
{
    TQRFontPtr font;
    EXPECT_TRUE(QRLoadFontFile(*FontFile(path).Get(), font)) << path;
    return font;
}

// Tests that need the machine's own fonts skip without them, except under CI.
inline bool SystemFontsMissing(const char* path)
{
    if (std::FILE* f = std::fopen(path, "rb")) {
        std::fclose(f);
        return false;
    }
    const char* ci = std::getenv("CI");
    EXPECT_FALSE(ci && std::strcmp(ci, "true") == 0) << path << " is missing";
    return true;
}

// The two interface files as the only system fonts, "DejaVu Sans" as the GUI family.
class TQRFixedFontCatalog : public TQRSystemFontCatalog {
public:
    void ListFaces(TQRArray<TQRSystemFontFace>& out) override
    {
        for (const auto& [path, italic] : {std::pair{kSansPath, false}, std::pair{kItalicPath, true}}) {
            TQRSystemFontFace face;
            face.name.AssignCString("DejaVu Sans");
            face.fullName.AssignCString(italic ? "DejaVu Sans Oblique" : "DejaVu Sans");
            face.italic = italic;
            face.path.AssignCString(path.c_str());
            out.Append(std::move(face));
        }
    }
    void GetGUIFamily(TQRString& out) override { out.AssignCString("DejaVu Sans"); }
};

// A font list of the fixed catalogue for its life; the standard fonts are put back after it.
class TQRFontListScope {
public:
    TQRFontListScope()
    {
        for (int32 i = 0; i < kQRStandardFontCount; ++i)
            fSavedStandard[size_t(i)] = QRGetStandardFont(i);
        QRFreeFontList();
        QRSetSystemFontCatalog(&catalog);
    }
    TQRFontListScope(const TQRFontListScope&) = delete;
    TQRFontListScope& operator=(const TQRFontListScope&) = delete;
    ~TQRFontListScope()
    {
        QRFreeFontList();
        QRSetSystemFontCatalog(nullptr);
        for (int32 i = 0; i < kQRStandardFontCount; ++i)
            QRGetStandardFont(i) = fSavedStandard[size_t(i)];
    }

    TQRFixedFontCatalog catalog;

private:
    std::array<TQRFontSpec, kQRStandardFontCount> fSavedStandard;
};

// The interface files added to the list and made the standard family, as the application
// does at start-up, for its life; the graphics caches are freed after it.
class TQRInterfaceFontScope : public TQRFontListScope {
public:
    TQRInterfaceFontScope()
    {
        fFonts.SetGrowByPercent();
        QRAddFontFile(*FontFile(kSansPath).Get(), fFonts);
        QRAddFontFile(*FontFile(kItalicPath).Get(), fFonts);
        EXPECT_EQ(fFonts.GetCount(), 2u);
        if (fFonts.GetCount() == 2) {
            QRSetStandardFontFamily(0, *fFonts[0].Get());
            QRSetStandardFontFamily(1, *fFonts[1].Get());
        }
    }
    ~TQRInterfaceFontScope()
    {
        QRFreeGraphicsCaches();
        fFonts.ReleaseAll();
    }

    TQRPtrArray<TQRFont> fFonts;
};

// A font list of the fixed catalogue for each test.
class TQRFontListFixture : public ::testing::Test {
protected:
    void SetUp() override { fScope = std::make_unique<TQRFontListScope>(); }
    void TearDown() override { fScope.reset(); }

    std::unique_ptr<TQRFontListScope> fScope;
};

// The interface fonts for each test.
class TQRInterfaceFontFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        fScope = std::make_unique<TQRInterfaceFontScope>();
        ASSERT_EQ(fScope->fFonts.GetCount(), 2u);
    }
    void TearDown() override { fScope.reset(); }

    std::unique_ptr<TQRInterfaceFontScope> fScope;
};
