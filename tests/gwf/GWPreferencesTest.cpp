// The preferences record, its file and defaults, the support folders and the recent files,
// with $HOME and $XDG_CONFIG_HOME inside a temporary folder.
#include "GWPreferences.h"
#include "QRColorScheme.h"
#include "QRException.h"
#include "QRSystemServices.h"
#include "GWHomeFolder.h"
#include "support/QRScopedEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The stem and the number, as one name.
std::string Numbered(const char* stem, int number)
{
    std::string name = stem;
    name += std::to_string(number);
    return name;
}

// A record whose hooks stand for the owner, the program and the framework's window flags.
class TRecord : public TGWPreferencesRecord {
public:
    // These fields are what the hooks below read or record, so a test can set the outside state
    // before a call and look at it afterwards.
    bool maximized = false;
    // Equal to the first-start value of settings.screenMask, so a record left alone counts as
    // having unchanged screens.
    int32 currentMask = 0x1FFFF;
    // Each call of the hook appends its argument, so a comparison with the whole vector checks the
    // number of calls as well as their values.
    std::vector<bool> restorePositions;
    std::vector<TQRFourCC> programSaw;
    // Both values start at -1, which neither writer hook writes, so 42 or 7 found after a read
    // must have come out of the file.
    int32 programValue = -1;
    int32 windowValue = -1;

protected:
    void WriteWindowStates(TQRStream& stream) override { TokenWriteLong(stream, 'wind', 7); }
    bool ReadWindowStates(TQRFourCC tag, TQRStream& stream) override
    {
        // A tag that is not ours is declined before anything is taken from the stream, which
        // leaves its value for whichever reader comes next.
        if (tag != 'wind')
            return false;
        windowValue = TokenReadLong(stream);
        return true;
    }
    void WriteProgramTags(TQRStream& stream) override { TokenWriteLong(stream, 'TvSt', 42); }
    bool ReadProgramTag(TQRFourCC tag, TQRStream& stream) override
    {
        // The tag is noted before it is judged, so declined tags are recorded too. The round-trip
        // test counts them to see which fields reach the program.
        programSaw.push_back(tag);
        if (tag != 'TvSt')
            return false;
        programValue = TokenReadLong(stream);
        return true;
    }
    bool IsMaximized() override { return maximized; }
    void SetMaximized(bool value) override { maximized = value; }
    void SetRestoreWindowPositions(bool value) override { restorePositions.push_back(value); }
    int32 GetCurrentScreenMask() override { return currentMask; }
};

// Every test runs with its own home and configuration folders.
class GWPreferences : public TGWHomeFolder {
protected:
    void SetUp() override
    {
        TGWHomeFolder::SetUp();
        // The color scheme is a global that reading a preferences file replaces, so the value from
        // before the test is kept here and put back in TearDown.
        fSavedScheme = QRGlobalColorScheme;
    }
    void TearDown() override
    {
        QRGlobalColorScheme = fSavedScheme;
        // Zeros disarm the write fault, so a test that ends early cannot make a later test's
        // writes fail.
        QRInjectFileFault(TQRFileFault::kWrite, 0, 0);
        TGWHomeFolder::TearDown();
    }

    // The preferences file at the path under the folder.
    TGWPreferencesFile PreferencesAt(const std::string& relative)
    {
        // The folder is made but not the file, so a test can start from a missing preferences
        // file.
        fs::create_directories(fs::path(At(relative)).parent_path());
        TGWPreferencesFile file;
        // The relative path needs a folder part: "prefs/Prefs" splits into the folder "prefs/" and
        // the plain name "Prefs", which SetLocation takes separately.
        TQRCountedPtr<TQRFileBase> folder = File(fs::path(relative).parent_path().string() + "/", true);
        file.SetLocation(*folder.Get(), TQRHeapString(fs::path(relative).filename().c_str()));
        return file;
    }

    static std::string PathOf(const TQRFileBase& file) { return file.GetPathText().Buffer(); }

    TQRColorScheme fSavedScheme;
};

TEST(GWAppOptions, FirstStartValuesAndBackgroundFlags)
{
    TGWAppSettings settings;
    EXPECT_TRUE(settings.showToolTips);
    EXPECT_TRUE(settings.showCornerWindow);
    EXPECT_TRUE(settings.newDocumentAtStart);
    EXPECT_FALSE(settings.reserved);
    EXPECT_EQ(settings.undoLimit, 10);
    EXPECT_EQ(settings.screenMask, 0x1FFFF);
    EXPECT_FALSE(settings.dockingHintSkipped);
    EXPECT_FALSE(settings.quickTourSkipped);
    EXPECT_FALSE(settings.readMeSkipped);
    EXPECT_FALSE(settings.newDocumentSkipped);

    TGWAppUIFlags flags;
    for (bool flag : {flags.liveDrag, flags.windoidShadows, flags.interfaceAnimation, flags.showL,
                      flags.desktopPictures, flags.dimWhenModal})
        EXPECT_TRUE(flag);
    // The number is a sum: desktopPictures gives 3 and dimWhenModal gives 4. Both on make 7,
    // dimming alone 4, pictures alone 3 and neither 0, as the steps below go through.
    EXPECT_EQ(flags.GetBackgroundFlags(), 7);
    flags.desktopPictures = false;
    EXPECT_EQ(flags.GetBackgroundFlags(), 4);
    flags.dimWhenModal = false;
    EXPECT_EQ(flags.GetBackgroundFlags(), 0);
    flags.desktopPictures = true;
    EXPECT_EQ(flags.GetBackgroundFlags(), 3);
}

TEST_F(GWPreferences, EveryTagRoundTripsInTheWritersOrder)
{
    // Paths of 300 bytes and more are kept whole.
    std::string longName(150, 'f');
    // Two parts of 150 bytes take the path beyond 300 bytes while each part stays short enough for
    // a file system to create. The folders must exist, because a last folder that does not exist
    // is not kept.
    std::string openFolder = At("o/" + longName + "/" + longName + "/");
    std::string saveFolder = At("s/" + longName + "/" + longName + "/");
    fs::create_directories(openFolder);
    fs::create_directories(saveFolder);
    // This name is too long for one file on common file systems, and the file is not created here.
    // The recent list stores its path all the same.
    std::string longFile = At("r/" + std::string(300, 'x') + ".rsr");
    ASSERT_GT(openFolder.size(), 300u);

    TRecord written;
    written.SetLastOpenFolder(TQRHeapString(openFolder.c_str()));
    written.SetLastSaveFolder(TQRHeapString(saveFolder.c_str()));
    // A new entry goes to the front, so this file, added first, is expected at index 1 after
    // reading and the long one at index 0.
    written.recentFiles.Add(*File("a.rsr").Get(), 'rsr ');
    written.recentFiles.Add(*File("r/" + std::string(300, 'x') + ".rsr").Get(), 'Text');
    written.settings.showToolTips = false;
    written.settings.dockingHintSkipped = true;
    written.settings.quickTourSkipped = true;
    written.settings.readMeSkipped = false;
    written.settings.newDocumentSkipped = true;
    written.uiFlags.liveDrag = false;
    written.uiFlags.windoidShadows = false;
    written.uiFlags.showL = false;
    written.uiFlags.dimWhenModal = false;
    written.maximized = true;
    // Differs from the 0x1FFFF the record started with, so the writer stores that the screens
    // changed.
    written.currentMask = 0x10003;
    TQRColorScheme scheme;
    scheme.SetKeyColor(2, TQRRGB48{0x1234, 0x5678, 0x9ABC});
    QRGlobalColorScheme = scheme;

    TGWPreferencesFile file = PreferencesAt("prefs/Prefs");
    ASSERT_TRUE(file.Write(written));

    // The tags stand in the writer's order; 'NDsk' is not written.
    std::string text = Get("prefs/Prefs");
    std::vector<std::string> order = {"MApP", "wind", "LstF", "LstI", "LsOD", "LsSD", "CSch", "ShTT",
                                      "Dksk", "QTsk", "ROsk", "LDrg", "WShw", "UIAn", "ShwL", "DPGr",
                                      "DMod", "Maxd", "RWPs", "TvSt"};
    size_t at = 0;
    for (const std::string& tag : order) {
        // Each search starts where the previous tag was found, so a tag that stands earlier than
        // its predecessor is missed and the assertion fails.
        size_t found = text.find(tag, at);
        ASSERT_NE(found, std::string::npos) << tag << " after " << at << " in\n" << text;
        at = found;
    }
    EXPECT_EQ(text.find("NDsk"), std::string::npos);

    // The global is reset to a default scheme, so the 0x5678 checked below can come only from the
    // file.
    QRGlobalColorScheme = TQRColorScheme();
    TRecord read;
    // A third mask, unlike both masks of the writing run, shows that screenMaskAtLoad is taken
    // from the reading run's screens and not from the file.
    read.currentMask = 0x10001;
    read.settings.newDocumentSkipped = false;
    ASSERT_TRUE(file.Read(read));
    EXPECT_EQ(read.windowValue, 7);
    EXPECT_EQ(read.programValue, 42);
    ASSERT_EQ(read.recentFiles.GetCount(), 2u);
    EXPECT_EQ(PathOf(*read.recentFiles.GetAt(0).file.Get()), longFile);
    EXPECT_EQ(read.recentFiles.GetAt(0).type, TQRFourCC('Text'));
    EXPECT_EQ(PathOf(*read.recentFiles.GetAt(1).file.Get()), At("a.rsr"));
    EXPECT_EQ(read.recentFiles.GetAt(1).type, TQRFourCC('rsr '));
    TQRCountedPtr<TQRFileBase> folder;
    read.GetLastOpenFolder(folder);
    EXPECT_EQ(PathOf(*folder.Get()), openFolder);
    read.GetLastSaveFolder(folder);
    EXPECT_EQ(PathOf(*folder.Get()), saveFolder);
    EXPECT_EQ(QRGlobalColorScheme.GetKeyColor(2).green, 0x5678);
    EXPECT_FALSE(read.settings.showToolTips);
    EXPECT_TRUE(read.settings.dockingHintSkipped);
    EXPECT_TRUE(read.settings.quickTourSkipped);
    EXPECT_FALSE(read.settings.readMeSkipped);
    // It was true in the written record, but the writer leaves 'NDsk' out, so the reader's own
    // value stays.
    EXPECT_FALSE(read.settings.newDocumentSkipped);
    EXPECT_FALSE(read.uiFlags.liveDrag);
    EXPECT_FALSE(read.uiFlags.windoidShadows);
    EXPECT_TRUE(read.uiFlags.interfaceAnimation);
    EXPECT_FALSE(read.uiFlags.showL);
    EXPECT_TRUE(read.uiFlags.desktopPictures);
    EXPECT_FALSE(read.uiFlags.dimWhenModal);
    EXPECT_TRUE(read.maximized);
    // The mask changed from 0x1FFFF to 0x10003 in the writing run: positions are not restored.
    EXPECT_EQ(read.restorePositions, std::vector<bool>{false});
    EXPECT_EQ(read.screenMaskAtLoad, 0x10001);
    // The program's reader saw every field of the record first, the framework's among them
    // (all the tags listed but the record's own and the recent-file item's).
    EXPECT_EQ(read.programSaw.size(), order.size() - 2);
}

TEST_F(GWPreferences, TheShippedDefaultsHoldEveryTagWithTheFirstStartValues)
{
    // Written fresh, and written after reading the defaults file: a first start looks the
    // same either way.
    TGWPreferencesRecord fresh;
    TGWPreferencesFile freshFile = PreferencesAt("fresh/Prefs");
    ASSERT_TRUE(freshFile.Write(fresh));

    TGWPreferencesRecord read;
    // These three values are moved away from the first-start ones on purpose. If the defaults file
    // lacked one of their tags, the changed value would survive the read and the two written files
    // would differ.
    read.settings.showToolTips = false;
    read.uiFlags.dimWhenModal = false;
    QRGlobalColorScheme.SetKeyColor(0, TQRRGB48{1, 2, 3});
    TGWPreferencesFile copy = PreferencesAt("copy/Prefs");
    // The test works on a copy, since the write below replaces the file it read. PreferencesAt has
    // already made the folder that copy_file needs.
    std::filesystem::copy_file(QR_DEFAULTS_FILE, At("copy/Prefs"));
    ASSERT_TRUE(copy.Read(read));
    EXPECT_EQ(read.GetUnknownTagCount(), 0);
    ASSERT_TRUE(copy.Write(read));
    EXPECT_EQ(Get("copy/Prefs"), Get("fresh/Prefs"));
}

TEST_F(GWPreferences, ScreensChangedIsWrittenOnlyWhenTheMaskChanged)
{
    TGWPreferencesFile file = PreferencesAt("prefs/Prefs");
    TRecord record;
    record.currentMask = 0x1FFFF;
    ASSERT_TRUE(file.Write(record));
    // The stored value says whether the screens changed, the opposite of what the hook receives:
    // "RWPs 0" leads to SetRestoreWindowPositions(true), "RWPs 1" to false.
    EXPECT_NE(Get("prefs/Prefs").find("RWPs 0"), std::string::npos);
    ASSERT_TRUE(file.Read(record));
    EXPECT_EQ(record.restorePositions, std::vector<bool>{true});

    // The read above took 0x1FFFF as the mask at load. Against that, 0x20002 is a change, so the
    // next write stores 1.
    record.currentMask = 0x20002;
    ASSERT_TRUE(file.Write(record));
    EXPECT_NE(Get("prefs/Prefs").find("RWPs 1"), std::string::npos);
    ASSERT_TRUE(file.Read(record));
    EXPECT_EQ(record.restorePositions, (std::vector<bool>{true, false}));
    // Read back, the mask at load is the current one, so the next write says nothing changed.
    ASSERT_TRUE(file.Write(record));
    EXPECT_NE(Get("prefs/Prefs").find("RWPs 0"), std::string::npos);
}

TEST_F(GWPreferences, ReadingAcceptsAnyOrderNDskAndSkipsWhatNobodyKnows)
{
    // The text mixes the cases: 'NDsk', which is read though not written, an unknown tag with a
    // block of its own, fields out of the writer's order, and a second item that has a type but no
    // path.
    Put("prefs/Prefs", "MApP {\r\n NDsk 1\r\n Zzzz { a 1 }\r\n ROsk 1\r\n LstF {\r\n  LstI {\r\n"
                       "   Lstf Text\r\n   LstN \"/x/b.txt\"\r\n  }\r\n  LstI {\r\n   Lstf Text\r\n  }\r\n }\r\n"
                       " ShTT 0\r\n}\r\n");
    TGWPreferencesFile file = PreferencesAt("prefs/Prefs");
    TRecord record;
    ASSERT_TRUE(file.Read(record));
    EXPECT_TRUE(record.settings.newDocumentSkipped);
    EXPECT_TRUE(record.settings.readMeSkipped);
    EXPECT_FALSE(record.settings.showToolTips);
    // The whole block after 'Zzzz' is passed over as one unknown tag. The "a 1" inside it adds
    // nothing to the count, and the fields after it are still read.
    EXPECT_EQ(record.GetUnknownTagCount(), 1);
    EXPECT_EQ(record.GetLastUnknownTag(), TQRFourCC('Zzzz'));
    // An item without a path is left out.
    ASSERT_EQ(record.recentFiles.GetCount(), 1u);
    EXPECT_EQ(PathOf(*record.recentFiles.GetAt(0).file.Get()), "/x/b.txt");
}

TEST_F(GWPreferences, AMissingOrUnreadableFileReadsNothing)
{
    TGWPreferencesFile file = PreferencesAt("prefs/Prefs");
    TRecord record;
    // PreferencesAt made only the folder, so this is the missing file: the answer is false, not an
    // exception.
    EXPECT_FALSE(file.Read(record));
    // In turn: an empty file, a record without its closing brace, a path cut off inside its
    // quotes, a brace that closes nothing, and a bare word. Just the result is checked, not what a
    // half-read record holds afterwards.
    for (const char* text : {"", "MApP {\r\n ShTT 0\r\n", "MApP { LstF { LstI { LstN \"/x", "}", "garbage"}) {
        Put("prefs/Prefs", text);
        EXPECT_FALSE(file.Read(record)) << text;
    }
}

TEST_F(GWPreferences, AFailedWriteKeepsTheOldFileAndASuccessfulOneReplacesIt)
{
    TGWPreferencesFile file = PreferencesAt("prefs/Prefs");
    TRecord record;
    // The default limit is 9, which would drop most of the 100 entries and leave the file too
    // small for this test.
    record.recentFiles.SetLimit(1000);
    for (int i = 0; i < 100; ++i)
        record.recentFiles.Add(*File("file" + std::to_string(i) + std::string(400, 'p')).Get(), 'Text');
    ASSERT_TRUE(file.Write(record));
    const std::string before = Get("prefs/Prefs");
    // 0x7F00 is 32512 bytes. A hundred paths of more than 400 bytes each give over 40000, so the
    // stream needs more than one write and the fault set for the second one is reached.
    ASSERT_GT(before.size(), size_t(0x7F00));

    // The second buffer of the stream fails: the file on disk stays as it was, with nothing
    // left beside it.
    record.settings.showToolTips = false;
    QRInjectFileFault(TQRFileFault::kWrite, 2, ENOSPC);
    EXPECT_FALSE(file.Write(record));
    QRInjectFileFault(TQRFileFault::kWrite, 0, 0);
    EXPECT_EQ(Get("prefs/Prefs"), before);
    // One entry means Prefs itself, so no partly written file has been left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(At("prefs")), fs::directory_iterator()), 1);

    // Here every byte is written and the first sync fails. That must count as a failed write too,
    // and the old file has to stay in place until the new one is known to be on disk.
    QRInjectFileFault(TQRFileFault::kSync, 1, EIO);
    EXPECT_FALSE(file.Write(record));
    QRInjectFileFault(TQRFileFault::kSync, 0, 0);
    EXPECT_EQ(Get("prefs/Prefs"), before);

    // With the faults off, the same record goes through. The text differs from the old one because
    // showToolTips was changed before the failed attempts.
    ASSERT_TRUE(file.Write(record));
    EXPECT_NE(Get("prefs/Prefs"), before);
    TRecord read;
    ASSERT_TRUE(file.Read(read));
    EXPECT_FALSE(read.settings.showToolTips);
    EXPECT_EQ(read.recentFiles.GetCount(), record.recentFiles.GetCount());
}

TEST_F(GWPreferences, RestoringCopiesTheDefaultsOrMakesAnEmptyFile)
{
    TGWPreferencesFile file = PreferencesAt("prefs/Prefs");
    // The defaults say 0 where a fresh record says true, so reading false later shows that the
    // values came from this file.
    Put("bin/tarvolin.Priv", "MApP {\r\n ShTT 0\r\n}\r\n");
    file.SetDefaultsFile(File("bin/tarvolin.Priv").Get());

    // An unreadable file is kept beside it, one generation, and the defaults take its place.
    Put("prefs/Prefs", "damaged");
    // An older kept file is put there first, to show that it is overwritten and not numbered or
    // left standing.
    Put("prefs/Prefs.bad", "older");
    file.RestoreDefaults(true);
    EXPECT_EQ(Get("prefs/Prefs.bad"), "damaged");
    TRecord record;
    ASSERT_TRUE(file.Read(record));
    EXPECT_FALSE(record.settings.showToolTips);

    // Without keeping, the old file simply goes.
    fs::remove(At("prefs/Prefs.bad"));
    file.RestoreDefaults(false);
    EXPECT_FALSE(fs::exists(At("prefs/Prefs.bad")));
    EXPECT_EQ(Get("prefs/Prefs"), Get("bin/tarvolin.Priv"));

    // Without a defaults file the preferences file is made empty.
    fs::remove(At("bin/tarvolin.Priv"));
    file.RestoreDefaults(false);
    EXPECT_TRUE(fs::exists(At("prefs/Prefs")));
    EXPECT_EQ(Get("prefs/Prefs"), "");
    // An empty file still reads as false, like a missing one, so the caller goes on with the
    // values the record already has.
    EXPECT_FALSE(file.Read(record));

    // Without SetLocation there is no path to work on. Both calls then throw, whereas a disk error
    // in Write is reported by its result.
    TGWPreferencesFile nowhere;
    EXPECT_THROW(nowhere.RestoreDefaults(false), TQRException);
    EXPECT_THROW(nowhere.Write(record), TQRException);
}

TEST_F(GWPreferences, NamesThatAreNotPlainAreRefused)
{
    TQRCountedPtr<TQRFileBase> folder = File("", true);
    for (const char* name : {"", ".", "..", "a/b", "/"}) {
        TGWPreferencesFile file;
        try {
            file.SetLocation(*folder.Get(), TQRHeapString(name));
            // Reached only if SetLocation accepted the name without throwing.
            ADD_FAILURE() << name;
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal) << name;
        }
        TQRHeapString first(name);
        // The same name now stands as the single part of a support folder path, so both ways in
        // must refuse it.
        const TQRString* const names[] = {&first};
        TQRCountedPtr<TQRFileBase> made;
        EXPECT_THROW(GWMakeSupportFolder(kQRFolderApplicationData, names, 1, made), TQRException) << name;
    }
    // Leading dots are allowed. Only the exact names "." and ".." are special, so a hidden file
    // and three dots both pass as plain names.
    EXPECT_TRUE(QRIsPlainFileName(TQRHeapString(".hidden")));
    EXPECT_TRUE(QRIsPlainFileName(TQRHeapString("...")));
    // Nothing was made for the refused names.
    EXPECT_FALSE(fs::exists(At("config")));
}

TEST_F(GWPreferences, SupportFoldersAreMadeWhereTheyBelongForTheUserAlone)
{
    // The callback supplies each name by selector: 0, 3 and 4 give the parts seen in the paths
    // below. Selectors 1 and 2 answer with an empty text, and no empty part shows up in those
    // paths.
    auto names = [](int32 selector, TQRString& out) {
        const char* texts[] = {"Maker", "", "", "Program", "Shared"};
        out.AssignCString(texts[selector]);
    };
    TGWSupportFolders folders;
    // The application-data folder itself is missing at first: it is made too.
    EXPECT_EQ(PathOf(folders.Get(1, names)), At("config/Maker/Program/"));
    for (const char* made : {"config", "config/Maker", "config/Maker/Program"}) {
        struct stat st {};
        ASSERT_EQ(::stat(At(made).c_str(), &st), 0) << made;
        // The low nine bits are the permissions, and 0700 leaves access to the owner alone. The
        // loop checks every level, since all three were missing and had to be made.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    // Folders under Documents appear only when their index is asked for.
    EXPECT_FALSE(fs::exists(At("home/Maker")));
    // There is no home/Documents yet, so the home folder itself serves as the base. Once it
    // exists, the request for index 0 further down lands inside it.
    EXPECT_EQ(PathOf(folders.Get(2, names)), At("home/Maker/Shared/"));
    // Asking for index 2 makes that folder alone; the sibling for index 0 is still absent.
    EXPECT_FALSE(fs::exists(At("home/Maker/Program")));
    fs::create_directories(At("home/Documents"));
    TGWSupportFolders later;
    EXPECT_EQ(PathOf(later.Get(0, names)), At("home/Documents/Maker/Program/"));
    // The valid indexes are 0 to 2, and the first one beyond them throws.
    EXPECT_THROW(later.Get(3, names), TQRException);

    // An existing folder keeps its permissions.
    fs::create_directories(At("other/Maker"));
    // Set explicitly, because the permissions create_directories gives depend on the umask of the
    // process.
    fs::permissions(At("other/Maker"), fs::perms(0755));
    TQRScopedEnv other("XDG_CONFIG_HOME", At("other").c_str());
    TGWSupportFolders third;
    // Program is still missing here, so the call has to make a folder below Maker and passes
    // through the existing one without changing it.
    third.Get(1, names);
    struct stat st {};
    ASSERT_EQ(::stat(At("other/Maker").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(GWPreferences, WithoutAnApplicationDataFolderTheExecutablesFolderStandsIn)
{
    TQRHeapString executableFolder;
    GWGetApplicationFolderPath(executableFolder);
    // This folder is made beside the real executable, outside the temporary home, so the process
    // number keeps test runs at the same time apart.
    std::string first = "gwf-preferences-test-" + std::to_string(::getpid());
    std::error_code ignored;
    // Clears what an interrupted run with the same number may have left. With the error code
    // argument, a failure to remove does not throw.
    fs::remove_all(std::string(executableFolder.Buffer()) + first, ignored);
    {
        // Both variables are unset, since either one alone would still lead to a configuration
        // folder. They come back at the end of the block, and the rest of the test uses the
        // temporary home again.
        TQRScopedEnv noHome("HOME", nullptr);
        TQRScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
        TQRHeapString a(first.c_str()), b("Program");
        const TQRString* const names[] = {&a, &b};
        TQRCountedPtr<TQRFileBase> folder;
        GWMakeSupportFolder(kQRFolderApplicationData, names, 2, folder);
        EXPECT_EQ(PathOf(*folder.Get()), std::string(executableFolder.Buffer()) + first + "/Program/");
        EXPECT_TRUE(folder->Exists());
    }
    // The fixture's temporary folder does not cover this place, so the test has to remove the
    // folder itself.
    fs::remove_all(std::string(executableFolder.Buffer()) + first, ignored);

    // A documents folder that does not exist leaves the first open dialog in the program's
    // folder; the answer is a copy.
    fs::create_directories(At("config"));
    // This file names the user's documents folder. It points to home/Missing, which is not made
    // until near the end of the test.
    Put("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n");
    TRecord record;
    TQRCountedPtr<TQRFileBase> open;
    record.GetLastOpenFolder(open);
    EXPECT_EQ(PathOf(*open.Get()), executableFolder.Buffer());
    TQRCountedPtr<TQRFileBase> again;
    record.GetLastOpenFolder(again);
    EXPECT_NE(open.Get(), again.Get());
    // A folder that does not exist is not kept.
    record.SetLastSaveFolder(TQRHeapString(At("nowhere/").c_str()));
    record.GetLastSaveFolder(open);
    EXPECT_EQ(PathOf(*open.Get()), executableFolder.Buffer());
    fs::create_directories(At("home/Missing"));
    // Once home/Missing exists, a new record with no folder set starts in it instead of the
    // program's folder.
    TRecord withDocuments;
    withDocuments.GetLastSaveFolder(open);
    EXPECT_EQ(PathOf(*open.Get()), At("home/Missing/"));
}

TEST_F(GWPreferences, RecentFilesKeepTheirLimitAndAReAddOnlyChangesTheType)
{
    TGWRecentFiles recent;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(recent.Add(*File(Numbered("f", i)).Get(), 'Text'));
    // Ten were added and the default limit is 9. The newest stands first, so f9 is at index 0, f1
    // at index 8, and f0 has dropped out.
    ASSERT_EQ(recent.GetCount(), 9u);
    EXPECT_EQ(PathOf(*recent.GetAt(0).file.Get()), At("f9"));
    EXPECT_EQ(PathOf(*recent.GetAt(8).file.Get()), At("f1"));

    recent.SetDirty(false);
    // Adding a listed file again returns false, leaves it at its place and does not mark the list
    // dirty, though its type changes. With f9 at index 0, f5 stays at 9 - 5 = 4.
    EXPECT_FALSE(recent.Add(*File("f5").Get(), 'rsr '));
    EXPECT_FALSE(recent.IsDirty());
    EXPECT_EQ(recent.Find(*File("f5").Get()), 4);
    EXPECT_EQ(recent.GetAt(4).type, TQRFourCC('rsr '));
    EXPECT_EQ(recent.GetCount(), 9u);

    // The same file on disk under another path counts as listed.
    Put("real", "");
    // The paths differ but lead to one file, so the match cannot rest on the path text. The target
    // must exist for the two to be recognized as the same.
    fs::create_symlink(At("real"), At("link"));
    EXPECT_TRUE(recent.Add(*File("real").Get(), 'Text'));
    EXPECT_FALSE(recent.Add(*File("link").Get(), 'rsr '));
    EXPECT_EQ(recent.GetAt(0).type, TQRFourCC('rsr '));

    recent.SetDirty(false);
    // Removing a file that is not listed changes nothing, so the list stays unmarked.
    recent.Remove(*File("nothing").Get());
    EXPECT_FALSE(recent.IsDirty());
    recent.Remove(*File("f5").Get());
    EXPECT_TRUE(recent.IsDirty());
    EXPECT_EQ(recent.Find(*File("f5").Get()), -1);
    // Adding "real" to the full list pushed out f1 and kept the count at 9; removing f5 leaves 8.
    EXPECT_EQ(recent.GetCount(), 8u);
}

TEST_F(GWPreferences, ThePreferencesKeepRecentFilesBeyondTheLimit)
{
    std::string text = "MApP {\r\n LstF {\r\n";
    // Fifteen items are more than the default limit of 9, which applies to Add but must not cut a
    // list read from the file.
    for (int i = 0; i < 15; ++i)
        text += "  LstI {\r\n   LstN \"/f" + std::to_string(i) + "\"\r\n   Lstf Text\r\n  }\r\n";
    text += " }\r\n}\r\n";
    Put("prefs/Prefs", text);
    TGWPreferencesFile file = PreferencesAt("prefs/Prefs");
    TRecord record;
    // An entry from before the read must go: the count below is 15 and not 16, so reading replaces
    // the list and does not add to it.
    record.recentFiles.Add(*File("old").Get(), 'Text');
    record.recentFiles.SetDirty(false);
    ASSERT_TRUE(file.Read(record));
    ASSERT_EQ(record.recentFiles.GetCount(), 15u);
    // The items keep the order of the file, the first at index 0. Adding them one by one at the
    // front would have turned the list round.
    EXPECT_EQ(PathOf(*record.recentFiles.GetAt(14).file.Get()), "/f14");
    // The flag was cleared before the read, so it is the read that marks the list as changed.
    EXPECT_TRUE(record.recentFiles.IsDirty());
}

} // namespace
