// What the popup tests share: popups in a windoid of the layer window over a light face, a part
// that records the values the popups tell their listeners, a recorder of what the popups send
// to their listeners, and the open popup windoid's rows in screen coordinates.
#pragma once

#include "GWMenuTestSupport.h"
#include "GWMessages.h"
#include "GWPopupMenuWindoid.h"
#include "GWTextPopupPart.h"
#include "GWWindoidPartsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GWTest {

// Hears the value listeners' message: the 'in32' values, in order.
class TValueListenerPart final : public TGWLeafPart {
public:
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        if (type == kGWMsgValueUpdate && data) {
            const auto& value = *static_cast<const TGWTypedValue*>(data);
            types.push_back(value.type);
            values.push_back(value.longValue);
            return true;
        }
        return TGWLeafPart::HandleMessage(type, sender, data);
    }
    std::vector<TQRFourCC> types;
    std::vector<int32> values;
};

// Hears what the popup broadcasts to its listeners (its activation, message 5).
class TBroadcastRecorder final : public TGWCommandHandler {
public:
    bool HandleMessage(int32 type, IGWHandler*, void*) override
    {
        messages.push_back(type);
        return true;
    }
    std::vector<int32> messages;
};

// Fills a popup with three enabled colours, counting its calls.
class TColourPopulator final : public IGWTextPopupPopulator {
public:
    int32 QueryInterface(const TQRInterfaceID&, void**) override { return -1; }
    int32 AddRef() override { return 1; }
    int32 Release() override { return 1; }
    void Populate(IGWTextPopup& popup) override
    {
        ++calls;
        for (const char* text : {"Red", "Green", "Blue"}) {
            popup.AppendItem(TQRString255(text));
            popup.SetItemEnabled(popup.CountItems() - 1, true);
        }
    }
    int32 calls = 0;
};

constexpr TQRFourCC kListenerID = 'lstn';
constexpr TQRRGB48 kPopupFace = {0xE8E8, 0xE8E8, 0xE8E8};

class TTextPopupTest : public TWindoidPartsTest {
protected:
    void SetUp() override
    {
        TWindoidPartsTest::SetUp();
        MakeWindoid({40, 40, 560, 400}, kPopupFace);
        fListener = Add<TValueListenerPart>({500, 0, 510, 10}, kListenerID);
        fRecorder.Adopt(new TBroadcastRecorder);
    }
    void TearDown() override
    {
        for (const TQRCountedPtr<TGWTextPopupPart>& popup : fPopups) {
            popup->RemoveListener(fRecorder.Get());
            if (popup->GetMenu())
                popup->GetMenu()->ClosePopups(true);
        }
        fPopups.clear();
        fListener = nullptr;
        fRecorder = nullptr;
        GWFreeMenuItemGlobals();
        TWindoidPartsTest::TearDown();
    }

    // A popup in the windoid with items of the texts, commands 100, 101 ... (none for "-"
    // separators and for texts starting with '~'), its listeners the recording part.
    template <class TPopup = TGWTextPopupPart>
    TQRCountedPtr<TPopup> Popup(const TQRRect& bounds, const std::vector<std::string>& texts, const char* title = "")
    {
        auto popup = Add<TPopup>(bounds);
        popup->SetTitle(TQRString255(title));
        int32 command = 100;
        for (const std::string& text : texts) {
            if (text == "-") {
                popup->AppendSeparator();
                continue;
            }
            const bool plain = text[0] == '~';
            popup->AppendItem(TQRString255(text.c_str() + (plain ? 1 : 0)));
            const int32 index = popup->CountItems() - 1;
            popup->SetItemEnabled(index, true);
            if (!plain)
                popup->SetItemCommand(index, command++);
        }
        TQRArray<TQRFourCC> ids;
        ids.SetGrowth(1);
        EXPECT_TRUE(ids.Append(kListenerID));
        popup->GetValueListeners().Assign(ids);
        popup->AddListener(fRecorder.Get());
        fPopups.emplace_back(popup.Get());
        return popup;
    }

    // A submenu of the texts under a new last item of the popup, with the id; commands from
    // the first one given, none for texts starting with '~'.
    static TGWMenu* AddSubmenu(TGWTextPopupPart& popup, const char* title, int16 id,
                               const std::vector<std::string>& texts, int32 command)
    {
        TGWMenuPtr sub = MenuItem(title);
        sub->SetMenuID(id);
        for (const std::string& text : texts) {
            const bool plain = text[0] == '~';
            sub->AppendItem(MenuItem(text.c_str() + (plain ? 1 : 0), plain ? -1 : command++));
        }
        popup.GetMenu()->AppendItem(sub);
        return sub.Get();
    }

    static TGWPopupMenuWindoid* OpenPopupOf(TGWMenu* menu)
    {
        auto* popup = menu ? dynamic_cast<TGWPopupMenuWindoid*>(menu->GetPopup()) : nullptr;
        return popup && popup->IsShown() ? popup : nullptr;
    }
    static TQRRect ScreenRect(TGWLeafPart& part)
    {
        TQRRect rect;
        part.GetBounds(rect);
        part.LocalToScreenRect(rect);
        return rect;
    }
    static TQRPoint Centre(const TQRRect& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
    // The centre of a row of the open popup of the menu, in screen coordinates.
    static bool RowCentre(TGWMenu* menu, int32 row, TQRPoint& out)
    {
        TGWPopupMenuWindoid* popup = OpenPopupOf(menu);
        if (!popup || row >= int32(popup->GetRows().size()))
            return false;
        out = Centre(ScreenRect(*popup->GetRows()[size_t(row)].Get()));
        return true;
    }
    // A press on the popup's face, as the window's click dispatch gives it.
    static int32 ClickFace(TGWTextPopupPart& popup)
    {
        TQRRect face;
        popup.GetFaceArea(face);
        return popup.TakeClick(Centre(face), 0);
    }

    TQRCountedPtr<TValueListenerPart> fListener;
    TQRCountedPtr<TBroadcastRecorder> fRecorder;
    std::vector<TQRCountedPtr<TGWTextPopupPart>> fPopups;
};

} // namespace GWTest
