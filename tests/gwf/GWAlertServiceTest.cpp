// Without the framework's alert windows, alerts show their text in the platform's message box.
#include "GWAlertService.h"

#include "GWTestSupport.h"
#include "manifest/DataFileFixture.h"

#include "QRString.h"

#include <gtest/gtest.h>

namespace {

using namespace GWTest;

// Checks what the alert calls do with no alert service installed: their text goes to the back
// end's message boxes, gathered in call order. The expected text comes from the same string list
// the calls read, which is why the fixture opens the data file after the base set-up. A recorder
// installed for one block then answers in their place, and the box count shows that nothing
// reached the message box.
class GWAlertServiceTest : public TFrameworkTest {
protected:
    void SetUp() override
    {
        TFrameworkTest::SetUp();
        fData = QROpenDataFile();
    }
    void TearDown() override
    {
        // The file is let go before the chain is reset, and both before the base fixture is torn
        // down.
        fData.reset();
        QRResetResourceChain();
        TFrameworkTest::TearDown();
    }

    std::unique_ptr<TQRResourceFile> fData;
};

TEST_F(GWAlertServiceTest, TheMessageBoxShowsTheEntryWithItsPlaceholdersReplaced)
{
    TQRString255 entry;
    ASSERT_EQ(QRGetIndString(entry, kGWAlertStrings, kGWAlertCommandFailed), kQRNoError);
    TQRHeapString expected(entry);
    TQRHeapString error("Disk full"), name("Paste"), code("-5");
    const TQRString* const items[] = {&error, &name, &code};
    QRSubstituteParams(expected, items, 3);

    EXPECT_EQ(GWErrorAlert(kGWAlertStrings, kGWAlertCommandFailed, error, name, code), 0);
    TQRHeapString label("Revert");
    const TQRString* const labels[] = {&label};
    GWListAlertButtons(2, 0, labels, kGWAlertStrings, kGWAlertCommandFailed, error, name, code);
    // Without the entry the texts stand for it.
    GWListAlert(kGWAlertStrings, 2000, TQRHeapString("Doc"));
    GWShowAlert(TQRHeapString("Plain"));
    // Whole texts are compared, so the two trailing blanks after Doc and Plain count.
    EXPECT_EQ(fBackEnd->GetMessageBoxes(),
              (std::vector<std::string>{expected.Buffer(), expected.Buffer(), "Doc  ", "Plain  "}));

    // An installed service takes them instead.
    {
        TGWAlertRecorder recorder;
        recorder.answers = {1};
        EXPECT_EQ(GWListAlert(kGWAlertStrings, kGWAlertRevert, TQRHeapString("Doc")), 1);
        EXPECT_EQ(&GWAlertService(), &recorder);
    }
    EXPECT_EQ(fBackEnd->GetMessageBoxes().size(), 4u);
}

} // namespace
