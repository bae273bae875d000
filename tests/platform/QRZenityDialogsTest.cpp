/*
 * Runs the file dialogs against a shell script in zenity's place and checks both directions: the
 * arguments a request turns into, and the result made from the output and exit status. Tests call
 * Answers before their first dialog and can then read back with Run what the script was given.
 * Runs are numbered from 0 through a count file in the temporary folder, which ties each answer to
 * the arguments recorded for it.
 */
#include "QRZenityDialogs.h"

#include "common/QRTempFolder.h"
#include "support/QRMessageServices.h"
#include "support/QRScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using QRShim::TQRZenityDialogs;

// A zenity of the test's own, alone on the search path: it writes its arguments one a line
// to a file per run and answers what the test gave for that run, with shell built-ins only.
class QRZenityDialogsTest : public TQRTempFolder {
protected:
    void SetUp() override
    {
        TQRTempFolder::SetUp();
        fPath = std::make_unique<TQRScopedEnv>("PATH", At("bin").c_str());
    }

    // Each answer is {output, exit status}.
    void Answers(const std::vector<std::pair<std::string, int>>& answers, const std::string& version = "3.44.0")
    {
        // A --version query is answered before the count is touched, so it uses up no answer.
        // Otherwise n, 0 while there is no count file, picks both the run file and the answer; a
        // run beyond the answers ends with status 1. Answers stand inside single quotes and so
        // must not contain one.
        std::string script = "#!/bin/sh\n"
                             "if [ \"$1\" = --version ]; then echo " + version + "; exit 0; fi\n"
                             "n=0; [ -f '" + At("count") + "' ] && read n < '" + At("count") + "'\n"
                             "echo $((n + 1)) > '" + At("count") + "'\n"
                             "printf '%s\\n' \"$@\" > '" + At("run") + "'$n\n"
                             "case $n in\n";
        for (size_t i = 0; i < answers.size(); ++i)
            script += std::to_string(i) + ") printf '%s' '" + answers[i].first + "'; exit " +
                      std::to_string(answers[i].second) + ";;\n";
        script += "esac\nexit 1\n";
        Put("bin/zenity", script);
        chmod(At("bin/zenity").c_str(), 0755);
    }
    std::vector<std::string> Run(int n) const
    {
        std::vector<std::string> lines;
        std::string text = Get("run" + std::to_string(n));
        // The script ends each argument with a newline, so the last line is closed too. An
        // argument with a newline inside would show as two lines.
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    TQRFileDialogRequest OpenRequest() const
    {
        TQRFileDialogRequest request;
        request.kind = TQRFileDialogKind::kOpen;
        // Were a shell to expand this title, the $(...) part would make the file pwned.
        request.title = "Say \"hi\" $(touch " + At("pwned") + ")";
        request.folder = "/data/";
        request.name = "report.rsr";
        request.filters = {{"All readable files (*.rsr;*.txt)", {"*.rsr", "*.txt"}},
                           {"Resource file (*.rsr)", {"*.rsr"}},
                           {"Either|or (*.t1)", {"*.t1"}},
                           {"Nothing ()", {}}};
        request.filterIndex = 1;
        return request;
    }

    // Held by pointer because the bin path is known only once the base set-up has run.
    std::unique_ptr<TQRScopedEnv> fPath;
};

TEST_F(QRZenityDialogsTest, TheArgumentsArriveAsTheyAre)
{
    Answers({{"/data/chosen file.rsr\n", 0}});
    TQRZenityDialogs dialogs;
    TQRFileDialogResult result = dialogs.Run(OpenRequest());
    EXPECT_TRUE(result.chosen);
    EXPECT_EQ(result.path, "/data/chosen file.rsr");
    EXPECT_EQ(result.filterIndex, -1);
    // Filters start at the selected one and wrap round: 1, 2, 0, with index 3 left out for having
    // no patterns. The | in a label becomes / because zenity splits name from patterns at |, and
    // each pattern is followed by its upper-case form.
    EXPECT_EQ(Run(0), (std::vector<std::string>{"--file-selection", "--title=Say \"hi\" $(touch " + At("pwned") + ")",
                                                 "--filename=/data/report.rsr",
                                                 "--file-filter=Resource file (*.rsr) | *.rsr *.RSR",
                                                 "--file-filter=Either/or (*.t1) | *.t1 *.T1",
                                                 "--file-filter=All readable files (*.rsr;*.txt) | *.rsr *.RSR *.txt *.TXT"}));
    EXPECT_FALSE(std::filesystem::exists(At("pwned")));
}

TEST_F(QRZenityDialogsTest, SaveAndFolderChoosersAttachedToTheProgramsWindow)
{
    Answers({{"/data/out\n", 0}, {"/data/folder\n", 0}});
    TQRZenityDialogs dialogs([]() { return uint64(0x4200007); });
    TQRFileDialogRequest save = OpenRequest();
    save.kind = TQRFileDialogKind::kSave;
    save.title.clear();
    save.filters.resize(2);
    save.defaultExtension = "rsr";
    std::vector<std::string> confirmed;
    save.nameConfirmed = [&confirmed](const std::string& path) {
        confirmed.push_back(path);
        return true;
    };
    TQRFileDialogResult result = dialogs.Run(save);
    EXPECT_EQ(result.path, "/data/out.rsr");
    EXPECT_EQ(confirmed, std::vector<std::string>{"/data/out.rsr"});
    // 69206023 is 0x4200007 in decimal. The emptied title gives no --title at all.
    EXPECT_EQ(Run(0), (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite", "--modal",
                                                 "--attach=69206023", "--filename=/data/report.rsr",
                                                 "--file-filter=Resource file (*.rsr) | *.rsr *.RSR",
                                                 "--file-filter=All readable files (*.rsr;*.txt) | *.rsr *.RSR *.txt *.TXT"}));
    TQRFileDialogRequest folder;
    folder.kind = TQRFileDialogKind::kFolder;
    folder.folder = "/data";
    result = dialogs.Run(folder);
    EXPECT_EQ(result.path, "/data/folder");
    EXPECT_EQ(Run(1), (std::vector<std::string>{"--file-selection", "--directory", "--modal", "--attach=69206023",
                                                 "--filename=/data/"}));
}

// The window's id is supplied here too, yet with version 4.0.1 neither --modal nor --attach is
// passed. An empty folder and name give no --filename.
TEST_F(QRZenityDialogsTest, NewerZenityIsNotAttached)
{
    Answers({{"/x\n", 0}}, "4.0.1");
    TQRZenityDialogs dialogs([]() { return uint64(5); });
    TQRFileDialogRequest folder;
    folder.kind = TQRFileDialogKind::kFolder;
    EXPECT_TRUE(dialogs.Run(folder).chosen);
    EXPECT_EQ(Run(0), (std::vector<std::string>{"--file-selection", "--directory"}));
}

TEST_F(QRZenityDialogsTest, ANameThatBecomesAnExistingFileIsShownAgain)
{
    Put("data/kept.rsr", "old");
    std::string typed = At("data/kept");
    // The typed name becomes kept.rsr, which exists, so the chooser opens again with that name
    // filled in. The second answer already ends in .rsr and is taken as it is.
    Answers({{typed + "\n", 0}, {typed + ".rsr\n", 0}});
    TQRZenityDialogs dialogs;
    TQRFileDialogRequest save;
    save.kind = TQRFileDialogKind::kSave;
    save.defaultExtension = "rsr";
    TQRFileDialogResult result = dialogs.Run(save);
    EXPECT_EQ(result.path, typed + ".rsr");
    EXPECT_EQ(Run(1).back(), "--filename=" + typed + ".rsr");
}

TEST_F(QRZenityDialogsTest, CancelFailureAndAMissingProgram)
{
    TQRMessageServices services;
    // Status 1 is a plain cancel. Status 2 also chooses nothing, in spite of its output, and is
    // reported on stderr, not as a message to the user.
    Answers({{"", 1}, {"oops", 2}});
    TQRZenityDialogs dialogs;
    EXPECT_FALSE(dialogs.Run(OpenRequest()).chosen);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dialogs.Run(OpenRequest()).chosen);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("status 2"), std::string::npos);
    EXPECT_TRUE(services.messages.empty());

    // The same dialogs object has already run zenity twice, so a program that goes missing later
    // is noticed as well.
    TQRScopedEnv nowhere("PATH", At("nothing").c_str());
    EXPECT_FALSE(dialogs.Run(OpenRequest()).chosen);
    EXPECT_EQ(services.messages, std::vector<std::string>{"Files cannot be chosen: the program zenity is not installed."});
}

} // namespace
