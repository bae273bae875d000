// Ghost menus: a framework menu shown as a free-floating grid of skinned tiles instead of a
// column of rows. Each tile sits at a row and column given by a 'ghmn' resource (tagged text of
// 'TblE' records) and either posts a command or selects a toolbar tool. A part whose context
// menu asks for the ghost form gets it from its own file, and an ordinary menu when none reads.
#pragma once

#include "GWMenu.h"
#include "QRArray.h"
#include "QRToken.h"

#include <vector>

constexpr TQRFourCC kGWTypeGhostMenu = 'ghmn';
constexpr TQRFourCC kGWTagGhostEntry = 'TblE';
constexpr const char* kGWGhostMenuItemPartClassName = "TGWGhostMenuItemPart";
// Rows and columns beyond this come from damaged or hostile text: they are clamped.
constexpr int32 kGWGhostGridLimit = 63;

// One 'TblE' record: where the tile sits and what it does.
class TGWGhostMenuEntry : public TQRTokenHandler {
public:
    // 'irow', 'icol' (clamped to 0..63), 'ires' (-1 outside int16), 'tool', 'Actn', 'Titl'.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagGhostEntry; }

    int32 row = 0;
    int32 column = 0;
    int32 image = -1;
    int32 tool = -1;
    int32 command = -1;
    TQRString255 title;
    // The item made from the entry, once the menu is built.
    int32 itemIndex = -1;
};

using TGWGhostMenuEntries = std::vector<TGWGhostMenuEntry>;

// What a tool tile does when chosen: selects the tool in every toolbar. The default has no
// toolbars to select in.
using TGWToolSelectionHook = void (*)(int32 toolID, bool select);
void GWSetToolSelectionHook(TGWToolSelectionHook hook) noexcept;
void GWSelectToolInAllToolbars(int32 toolID, bool select);

class TGWGhostMenu : public TGWMenu {
public:
    TGWGhostMenu();
    ~TGWGhostMenu() override;

    // A menu read from 'ghmn' id of the chain head; whatever fails is thrown, and nothing is
    // handed out then.
    static void New(int16 id, TQRCountedPtr<TGWGhostMenu>& out);
    // Replaces the entries and appends their items. A missing resource throws its lookup error
    // (0x80010005 when there is none to report), damaged text the reader's code.
    void ReadResource(int16 id);
    const TGWGhostMenuEntries* GetEntries() const noexcept { return fEntries.get(); }

    void CreatePopupWindoid(bool menuBar, TGWHandler* anchor, bool notify, bool post,
                            TQRCountedPtr<IGWMenuWindoid>& out) override;

private:
    std::unique_ptr<TGWGhostMenuEntries> fEntries;
};

// A tile's item: a tool tile selects its tool instead of posting.
class TGWGhostMenuItem : public TGWMenu {
public:
    TGWGhostMenuItem(const TGWMenuItemDescriptor& descriptor, int32 toolID);
    static void New(const TGWMenuItemDescriptor& descriptor, int32 toolID, TGWMenuPtr& out);

    int32 GetToolID() const noexcept { return fToolID; }
    int32 ChooseItem(bool post) override;

private:
    int32 fToolID;
};

// A ghost menu's context-menu form: the ghost menu of the id, or, when none can be read, the
// ordinary menu of the id ('CMNU', else 'MENU'); empty when that has no items either.
void GWBuildGhostOrPlainMenu(int16 id, TQRCountedPtr<TQRMenuBase>& out);
