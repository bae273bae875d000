// The application's preferences hooks: the file found and read at start-up with the defaults
// in its place when it is missing or damaged, the reset through its dialog, and the interface
// fonts. The choice among file types runs its real dialog in the text popup's script tests.
#include "GWApplication.h"
#include "GWApplicationTrees.h"
#include "GWFrameworkServices.h"
#include "QRException.h"
#include "GWHomeFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TServices final : public TGWFrameworkServices {
public:
    // The answer for each modal dialog. It starts as missing, so a dialog that a test has not
    // prepared for counts as one that could not run.
    int32 confirm = kGWDialogMissing;
    std::vector<int16> dialogs;
    std::vector<bool> corner;

    int32 RunModalDialog(TGWLeafPart& dialog) override
    {
        // Both services write into this one list: modal dialogs by the id of their root part, the
        // corner window by the id it is asked for.
        dialogs.push_back(int16(dialog.GetID()));
        return confirm;
    }
    void ShowCornerWindow(int16 id, bool show) override
    {
        dialogs.push_back(id);
        corner.push_back(show);
    }
};

// Brings hooks of the framework's class into the public part, so the tests can call single steps
// of the start without a run.
class TApplication final : public TGWApplication {
public:
    using TGWApplication::ApplyStartupPreferences;
    using TGWApplication::LoadPreferences;
    using TGWApplication::RegisterInterfaceFonts;
    using TGWApplication::ResetPreferencesDialog;
    using TGWApplication::SavePreferencesFile;

    std::vector<std::string> fontFiles;

    void GetAppString(int32 selector, TQRString& out) override
    {
        const char* texts[] = {"Maker", "App", "App Preferences", "App", "Shared"};
        out.AssignCString(selector >= 0 && selector < 5 ? texts[selector] : "");
    }
    bool GetInterfaceFontFile(TQRCountedPtr<TQRFileBase>& out, int32 index) override
    {
        // The fonts are asked for by rising index, and the first false ends them. With fontFiles
        // left empty there are none.
        if (index >= int32(fontFiles.size()))
            return false;
        QRNewFile(out);
        out->SetPath(TQRHeapString(fontFiles[size_t(index)].c_str()), false);
        return true;
    }
};

class GWApplicationPreferences : public TGWHomeFolder {
protected:
    void SetUp() override
    {
        TGWHomeFolder::SetUp();
        // The services are set before the application is made and taken away after it is released,
        // so it does not outlive them.
        GWSetFrameworkServices(&fServices);
        fApplication.Adopt(new TApplication);
        // The defaults say ShTT 0 while a new application starts with tool tips on. The difference
        // is what lets a test tell that the defaults were really read.
        Put("bin/app.Priv", "MApP {\r\n ShTT 0\r\n}\r\n");
        fApplication->GetPreferencesFile().SetDefaultsFile(File("bin/app.Priv").Get());
    }
    void TearDown() override
    {
        fApplication = nullptr;
        GWSetFrameworkServices(nullptr);
        TGWHomeFolder::TearDown();
    }

    std::string PreferencesPath() const { return At("config/Maker/App/App Preferences"); }

    TServices fServices;
    TQRCountedPtr<TApplication> fApplication;
};

TEST_F(GWApplicationPreferences, AMissingFileBecomesTheDefaultsWhichAreRead)
{
    EXPECT_TRUE(fApplication->GetPreferences().settings.showToolTips);
    fApplication->LoadPreferences();
    EXPECT_EQ(Get("config/Maker/App/App Preferences"), Get("bin/app.Priv"));
    EXPECT_FALSE(fApplication->GetPreferences().settings.showToolTips);
    // A missing file is not a damaged one, so nothing is set aside.
    EXPECT_FALSE(fs::exists(PreferencesPath() + ".bad"));
    // Nothing is written before the main loop runs.
    fApplication->GetPreferences().settings.showToolTips = true;
    // The setting now differs from the file, so a save that went through would change it. The file
    // still equals the defaults.
    fApplication->SavePreferencesFile();
    EXPECT_EQ(Get("config/Maker/App/App Preferences"), Get("bin/app.Priv"));
}

TEST_F(GWApplicationPreferences, ADamagedFileIsKeptAsideAndTheDefaultsRead)
{
    // The group is never closed, which makes the file unreadable. Its text is kept word for word
    // under ".bad", and the defaults take its place.
    Put("config/Maker/App/App Preferences", "MApP { ShTT");
    fApplication->LoadPreferences();
    EXPECT_EQ(Get("config/Maker/App/App Preferences.bad"), "MApP { ShTT");
    EXPECT_EQ(Get("config/Maker/App/App Preferences"), Get("bin/app.Priv"));
    EXPECT_FALSE(fApplication->GetPreferences().settings.showToolTips);

    // A readable file is read as it stands.
    Put("config/Maker/App/App Preferences", "MApP {\r\n ShTT 1\r\n DMod 0\r\n}\r\n");
    // ShTT 1 is the opposite of the defaults' 0, so a true here shows that they were not used this
    // time.
    fApplication->LoadPreferences();
    EXPECT_TRUE(fApplication->GetPreferences().settings.showToolTips);
    EXPECT_FALSE(fApplication->GetPreferences().uiFlags.dimWhenModal);
}

TEST_F(GWApplicationPreferences, TheResetRestoresTheDefaultsAndQuitsWithoutWriting)
{
    Put("config/Maker/App/App Preferences", "MApP {\r\n ShTT 1\r\n}\r\n");
    fApplication->LoadPreferences();

    // Without its dialog, or with one that cannot run modally, the reset is a failure of its
    // own.
    auto failedAt = [this] {
        // Both failures carry the same code, so the line number in the exception is what tells
        // them apart; 0 means that nothing was thrown.
        try {
            fApplication->ResetPreferencesDialog();
        } catch (const TQRException& e) {
            EXPECT_EQ(e.GetCode(), kQRErrInternal) << e.GetFile();
            return e.GetLine();
        }
        return 0;
    };
    EXPECT_EQ(failedAt(), 5347);
    // Before this the dialog was not found at all. Now it is, but the services still answer that
    // it is missing, so the reset fails at its second check.
    GWTest::TApplicationTrees trees({{kGWTypeDialog, 10052}});
    EXPECT_EQ(failedAt(), 5351);
    fServices.confirm = kGWDialogCancelled;
    fApplication->ResetPreferencesDialog();
    // A cancelled reset changes nothing: the file stays, preferences will still be saved, and no
    // quit is queued.
    EXPECT_EQ(Get("config/Maker/App/App Preferences"), "MApP {\r\n ShTT 1\r\n}\r\n");
    EXPECT_TRUE(fApplication->WillSavePreferences());
    EXPECT_EQ(fApplication->CountQueued(), 0u);

    fServices.confirm = kGWDialogConfirmed;
    fApplication->ResetPreferencesDialog();
    // The dialogs are known by their root's id.
    EXPECT_EQ(fServices.dialogs, (std::vector<int16>{1, 1, 1}));
    EXPECT_EQ(Get("config/Maker/App/App Preferences"), Get("bin/app.Priv"));
    EXPECT_FALSE(fs::exists(PreferencesPath() + ".bad"));
    // Saving is turned off, since the settings in memory are still the old ones and writing them
    // on the quit would undo the reset.
    EXPECT_FALSE(fApplication->WillSavePreferences());
    ASSERT_EQ(fApplication->CountQueued(), 1u);
    EXPECT_EQ(fApplication->GetQueued(0)->number, kGWCmdQuit);
}

TEST_F(GWApplicationPreferences, StartupPreferencesShowTheCornerWindowAsTheySay)
{
    fApplication->ApplyStartupPreferences();
    fApplication->GetPreferences().settings.showCornerWindow = false;
    fApplication->ApplyStartupPreferences();
    // The first call shows the corner window as a new application's settings have it, the second
    // hides it after the change. Both reach the services under the same id.
    EXPECT_EQ(fServices.corner, (std::vector<bool>{true, false}));
    EXPECT_EQ(fServices.dialogs, (std::vector<int16>{10040, 10040}));
    EXPECT_TRUE(fApplication->AreMenusDirty());
}

TEST_F(GWApplicationPreferences, MissingInterfaceFontsDoNotFailTheStart)
{
    // Neither path exists, and registering must pass over them without an exception.
    fApplication->fontFiles = {At("none/LumoSans.ttf"), At("none/LumoSansItalic.ttf")};
    EXPECT_NO_THROW(fApplication->RegisterInterfaceFonts());
}

TEST_F(GWApplicationPreferences, RecentFilesAndTheLastOpenFolderGoIntoTheRecord)
{
    fApplication->AddRecentFile(*File("a.rsr").Get(), 'rsr ');
    fApplication->AddRecentFile(*File("a.rsr").Get(), 'Text');
    // Adding the same file twice leaves one entry with the later type. The file itself does not
    // exist, which shows that the list does not ask for it.
    ASSERT_EQ(fApplication->GetRecentFiles().GetCount(), 1u);
    EXPECT_EQ(fApplication->GetRecentFiles().GetAt(0).type, TQRFourCC('Text'));
    fApplication->RemoveRecentFile(*File("a.rsr").Get());
    EXPECT_EQ(fApplication->GetRecentFiles().GetCount(), 0u);

    // Only the folder is made; x.rsr serves just to name it, and the record gives back docs/ with
    // its closing slash.
    fs::create_directories(At("docs"));
    fApplication->SetLastOpenFolder(*File("docs/x.rsr").Get());
    TQRCountedPtr<TQRFileBase> folder;
    fApplication->GetPreferences().GetLastOpenFolder(folder);
    EXPECT_EQ(std::string(folder->GetPathText().Buffer()), At("docs/"));
}

} // namespace
