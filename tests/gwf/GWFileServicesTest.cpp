// The decisions of the application's file and window services: default types, the choice
// among matching types, the dialogs' options hook, the interface fonts, the corner windoid's
// place and the screen size that window arrangement compares with.
#include "GWFileServices.h"
#include "GWPreferences.h"
#include "QRFileTypeList.h"
#include "QRFontList.h"
#include "QRFontSpec.h"
#include "graphics/FontTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Appends one entry per code in the order given. The choice test relies on that order, since a
// dialog answer is an index into the list: with 'rsr ', 'dta ', 'Text', index 1 is 'dta '.
void Types(TQRFileTypeList& list, std::initializer_list<TQRFourCC> codes)
{
    for (TQRFourCC code : codes) {
        TQRFileTypeEntry entry;
        entry.SetType(code);
        list.Add(entry);
    }
}

TEST(GWFileServices, DefaultTypesPerCommand)
{
    // Each command keeps its own type. The second Set for 1020 replaces 'rsr ' with 'dta ' and
    // leaves 1021 alone, while 1022, which was never set, answers the wildcard '****', as 1020 did
    // at first.
    TGWDefaultFileTypes types;
    EXPECT_EQ(types.Get(1020), TQRFourCC('****'));
    types.Set(1020, 'rsr ');
    types.Set(1021, 'Text');
    types.Set(1020, 'dta ');
    EXPECT_EQ(types.Get(1020), TQRFourCC('dta '));
    EXPECT_EQ(types.Get(1021), TQRFourCC('Text'));
    EXPECT_EQ(types.Get(1022), TQRFourCC('****'));
}

TEST(GWFileServices, ChoosingAmongTheMatchingTypes)
{
    // The list called none stays empty, so that an empty list is tried apart from a null pointer.
    TQRFileTypeList three, none, one;
    Types(three, {'rsr ', 'dta ', 'Text'});
    Types(one, {'Text'});
    struct TCase {
        const char* what;
        const TQRFileTypeList* list;
        int32 answer;  // what the dialog answers
        // Whether the callback must run at all. A null list, an empty one and a list of one entry
        // are settled without asking.
        bool asks;
        bool chosen;
        TQRFourCC type;
    };
    // The single entry is paired with answer 5, which would be out of range, to prove the answer
    // is not used there. Cancelling chooses nothing, whereas an unavailable dialog falls back to
    // the first entry, 'rsr '. Three entries allow the indices 0 to 2, so 3 is the first one
    // refused.
    const TCase cases[] = {
        {"no list", nullptr, 0, false, false, '****'},
        {"an empty list", &none, 0, false, false, '****'},
        {"one entry", &one, 5, false, true, 'Text'},
        {"the second of three", &three, 1, true, true, 'dta '},
        {"cancelled", &three, kGWChoiceCancelled, true, false, '****'},
        {"no dialog or popup", &three, kGWChoiceUnavailable, true, true, 'rsr '},
        {"an index past the list", &three, 3, true, false, '****'},
        {"a negative index", &three, -7, true, false, '****'},
    };
    for (const TCase& c : cases) {
        bool asked = false;
        // Starts as a value that no row expects, so the rows with '****' prove that the type is
        // written even when the result is false.
        TQRFourCC type = 'junk';
        bool chosen = GWChooseFileType(c.list, [&](const TQRFileTypeList& types) {
            asked = true;
            // Compares addresses: the callback must be given the caller's own list, not a copy,
            // for its index to refer to that list.
            EXPECT_EQ(&types, c.list) << c.what;
            return c.answer;
        }, type);
        EXPECT_EQ(asked, c.asks) << c.what;
        EXPECT_EQ(chosen, c.chosen) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
    }
}

TEST(GWFileServices, TheOptionsHookAsksForOneFinalCall)
{
    // One flag is carried through all the calls, so their order matters. Of the four, the last
    // one, with 1 and false, raises it; the same 1 with true also returns 2 but leaves it down.
    bool wantFinal = false;
    EXPECT_EQ(GWFileDialogHook(0, false, wantFinal), 1);
    EXPECT_EQ(GWFileDialogHook(2, false, wantFinal), 1);
    EXPECT_FALSE(wantFinal);
    EXPECT_EQ(GWFileDialogHook(1, true, wantFinal), 2);
    EXPECT_FALSE(wantFinal);
    EXPECT_EQ(GWFileDialogHook(1, false, wantFinal), 2);
    EXPECT_TRUE(wantFinal);
}

class GWInterfaceFonts : public TQRFontListFixture {};

TEST_F(GWInterfaceFonts, BesideTheExecutableAndNotFatalWhenMissing)
{
    TQRHeapString folder;
    GWGetApplicationFolderPath(folder);
    TQRCountedPtr<TQRFileBase> file;
    // An assertion that stops the test, because the next line dereferences the file.
    ASSERT_TRUE(GWGetInterfaceFontFile(0, file));
    // The name is appended with nothing between, so the folder path has to end in its separator.
    EXPECT_EQ(std::string(file->GetPathText().Buffer()), std::string(folder.Buffer()) + "LumoSans.ttf");
    ASSERT_TRUE(GWGetInterfaceFontFile(1, file));
    EXPECT_EQ(std::string(file->GetPathText().Buffer()), std::string(folder.Buffer()) + "LumoSansItalic.ttf");
    // There are files for the indices 0 and 1; the numbers on either side give false instead of a
    // path.
    EXPECT_FALSE(GWGetInterfaceFontFile(2, file));
    EXPECT_FALSE(GWGetInterfaceFontFile(-1, file));

    // A missing file adds nothing and changes no standard font.
    TQRHeapString before;
    QRGetStandardFont(0).GetName(before);
    TQRCountedPtr<TQRFileBase> missing;
    QRNewFile(missing);
    missing->SetPath(TQRHeapString("/nonexistent/LumoSans.ttf"), false);
    EXPECT_FALSE(GWRegisterInterfaceFont(*missing.Get(), 0));
    TQRHeapString after;
    QRGetStandardFont(0).GetName(after);
    EXPECT_TRUE(after.Equals(before));

    // Present ones become standard font sets 0 and 1.
    ASSERT_TRUE(GWRegisterInterfaceFont(*FontFile(kSansPath).Get(), 0));
    ASSERT_TRUE(GWRegisterInterfaceFont(*FontFile(kItalicPath).Get(), 1));
    TQRHeapString regular, italic;
    QRGetStandardFont(0).GetName(regular);
    QRGetStandardFont(5).GetName(italic);
    // Both faces carry the same family name, so the names can't show which set a standard font
    // came from. The style bit 0x0002 does: it is set for font 5, which reads set 1, and clear for
    // font 0, which reads set 0.
    EXPECT_STREQ(regular.Buffer(), "DejaVu Sans");
    EXPECT_STREQ(italic.Buffer(), "DejaVu Sans");
    EXPECT_NE(QRGetStandardFont(5).GetStyle() & 0x0002, 0);
    EXPECT_EQ(QRGetStandardFont(0).GetStyle() & 0x0002, 0);
}

TEST(GWFileServices, TheCornerWindoidSitsAboveTheDesktopsLowerRightCorner)
{
    const TQRRect desktop = {0, 22, 1024, 768};
    // The right edge is 1024 - 10 = 1014 and the bottom 768 - 55 = 713. Taking off the size of 200
    // by 100 gives 814 and 613. Just the size of the given bounds counts, so 50,60,250,160 leads
    // to the same place.
    const TQRRect expected = {814, 613, 1014, 713};
    EXPECT_EQ(GWCornerWindowBounds(desktop, {0, 0, 200, 100}), expected);
    // Bounds that do not start at 0,0 end at the same place.
    EXPECT_EQ(GWCornerWindowBounds(desktop, {50, 60, 250, 160}), expected);
}

TEST(GWFileServices, TheScreenSizeGivesTheOldAndNewRectangles)
{
    TGWScreenSize size;
    size.Set(800, 600);
    TQRRect before, after;
    // Change reports the stored size as the old rectangle and the arguments as the new one, then
    // stores the new size for the next call.
    size.Change(1024, 768, before, after);
    EXPECT_EQ(before, (TQRRect{0, 0, 800, 600}));
    EXPECT_EQ(after, (TQRRect{0, 0, 1024, 768}));
    EXPECT_EQ(size.GetWidth(), 1024);
    // The same width again is kept one wider, so that the next change of it counts.
    size.Change(1024, 700, before, after);
    EXPECT_EQ(before, (TQRRect{0, 0, 1024, 768}));
    EXPECT_EQ(after, (TQRRect{0, 0, 1024, 700}));
    EXPECT_EQ(size.GetWidth(), 1025);
    EXPECT_EQ(size.GetHeight(), 700);
    // The stored width is 1025 after the previous call, so the old rectangle is 1025 wide. As 1025
    // differs from 1024, the width is now stored exactly as given.
    size.Change(1024, 700, before, after);
    EXPECT_EQ(before, (TQRRect{0, 0, 1025, 700}));
    EXPECT_EQ(size.GetWidth(), 1024);
}

} // namespace
