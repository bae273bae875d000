// What the owner, document and file-document tests share: a window that needs no platform
// window, an owner that records the changes counted in it, a menu that records what the
// framework does to it, and a fixture with the application fake and the alert recorder.
#pragma once

#include "GWBaseWindow.h"
#include "GWDocument.h"
#include "GWOwner.h"
#include "GWTestSupport.h"
#include "QRMenuBase.h"
#include "manifest/DataFileFixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GWTest {

// Frame and bounds are one rectangle here: GetFrameRect answers the bounds in the parent and
// SetFrameRect sets them, so a test can place the window without a platform window. Opening,
// selecting and destroying are counted.
class TFakeWindow final : public TGWBaseWindow {
public:
    TFakeWindow(const char* baseTitle, int32 stateKey, bool closesDocument)
    {
        TQRWindowInfo info;
        info.title.AssignCString(baseTitle);
        SetWindowInfo(info);
        SetStateKey(stateKey);
        SetClosesDocument(closesDocument);
    }
    void Open() override { ++opens; }
    void ClientSelect() override { ++selects; }
    void ClientTakeFocus() override {}
    void GetFrameRect(TQRRect& out) override { GetBoundsToParent(out); }
    void SetFrameRect(const TQRRect& frame, bool invalidate, bool notify) override
    {
        SetBounds(frame, invalidate, notify);
    }
    void ShowFrame(bool, bool) override {}
    // Counts the call and still runs the base's Destroy, so the base's own clean-up takes place as
    // it would for a real window.
    void Destroy() override
    {
        ++destroys;
        TGWBaseWindow::Destroy();
    }
    std::string Title() const
    {
        TQRString255 title;
        CopyTitle(title);
        return title.Buffer();
    }

    int32 opens = 0;
    int32 selects = 0;
    int32 destroys = 0;
};

inline TQRCountedPtr<TFakeWindow> NewWindow(const char* baseTitle = "", int32 stateKey = 0,
                                           bool closesDocument = true)
{
    TQRCountedPtr<TFakeWindow> window;
    window.Adopt(new TFakeWindow(baseTitle, stateKey, closesDocument));
    return window;
}

class TRecordingOwner final : public TGWOwner {
public:
    void CountChange(int32 command) override { changes.push_back(command); }
    std::vector<int32> changes;
};

template <class T, class... TArgs>
TQRCountedPtr<T> NewCounted(TArgs&&... args)
{
    TQRCountedPtr<T> object;
    object.Adopt(new T(std::forward<TArgs>(args)...));
    return object;
}

// Items inserted into any menu, and the commands enabled.
class TRecordingMenu final : public TQRMenuBase {
public:
    // The parser works on a copy, so the menu records the text as parsed, while the separator test
    // reads the text as it was passed in.
    void InsertItem(int16 menuID, const TQRString& text, int32, int32, bool parse) override
    {
        TQRHeapString shown(text);
        char key = 0;
        ParseItemText(shown, key, parse);
        items[menuID].push_back(shown.Buffer());
        separators += QRIsMenuSeparator(text) ? 1 : 0;
    }
    // Asking about a menu that has no items adds an empty entry for it to the map and answers 0.
    int16 CountItems(int16 menuID) override { return int16(items[menuID].size()); }
    void EnableCommand(int32 command, bool enable) override { enabled[command] = enable; }

    std::map<int16, std::vector<std::string>> items;
    std::map<int32, bool> enabled;
    int32 separators = 0;
};

class TDocumentTest : public TFrameworkTest {
protected:
    void SetUp() override
    {
        TFrameworkTest::SetUp();
        fApplication = std::make_unique<TApplication>();
        fApplication->owner = NewCounted<TGWOwner>();
        SetCurrentOwner(fApplication->owner.Get());
    }
    // The order matters. Open documents go while the owner and the application are still there;
    // the current owner is cleared before the application that holds it is reset; and the data
    // file is let go before the resource chain is reset.
    void TearDown() override
    {
        GWReleaseOpenDocuments();
        SetCurrentOwner(nullptr);
        fApplication.reset();
        fData.reset();
        QRResetResourceChain();
        TFrameworkTest::TearDown();
    }
    void OpenData() { fData = QROpenDataFile(); }
    // The menu is made and registered at the first call, so a test that never calls this runs
    // without a registered menu. Later calls return the same one.
    TRecordingMenu& Menu()
    {
        if (!fMenu) {
            fMenu = NewCounted<TRecordingMenu>();
            QRRegisterMenu(fMenu.Get(), true);
        }
        return *fMenu.Get();
    }

    std::unique_ptr<TApplication> fApplication;
    TGWAlertRecorder fAlerts;
    // Null until a test calls OpenData.
    std::unique_ptr<TQRResourceFile> fData;
    TQRCountedPtr<TRecordingMenu> fMenu;
};

// Copies by the byte length and not up to a terminating zero, so a zero byte inside the text would
// show in a comparison.
inline std::string Text(const TQRString& text)
{
    return std::string(text.Buffer(), size_t(text.GetByteLength()));
}

} // namespace GWTest
