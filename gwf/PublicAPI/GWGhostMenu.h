// Ghost menus: a framework menu shown as a free-floating grid of skinned tiles instead of a
// column of rows. Each tile sits at a row and column given by a 'ghmn' resource (tagged text of
// 'TblE' records) and either posts a command or selects a toolbar tool. A part whose context
// menu asks for the ghost form gets it from its own file, and an ordinary menu when none reads.
#pragma once

#include "GWMenu.h"
#include "GWPopupMenuWindoid.h"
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

class TGWGhostMenu : public TGWMenu {
public:
    TGWGhostMenu();
    ~TGWGhostMenu() override;

    // A menu read from 'ghmn' id of the chain head; whatever fails is thrown, and nothing is
    // handed out then.
    static void New(int16 id, TGWMenuPtr& out);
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

// The popup of a ghost menu: the tiles in their grid, centred on the point, without frame skin
// or shadow.
class TGWGhostMenuWindoid : public TGWPopupMenuWindoid {
public:
    // Keeps a copy of the entries: the menu may read others while the windoid lives on.
    TGWGhostMenuWindoid(const TGWGhostMenuEntries& entries, TGWMenu& menu, TGWHandler* anchor, bool notify, bool post);
    // Registered with the layer window's menu host; 0x80010002 without memory.
    static void New(const TGWGhostMenuEntries& entries, TGWMenu& menu, TGWHandler* anchor, bool notify, bool post,
                    TQRCountedPtr<IGWMenuWindoid>& out);

    // A tile for an item that names no part class.
    void AddItem(TGWMenu& item) override;
    // Columns as wide as their widest tile and rows as high as their highest, 4 and 6 apart;
    // the windoid as large as the grid.
    uint32 LayoutItems() override;
    void Position(const TQRPoint& screenPoint, int32 mode) override;

private:
    TGWGhostMenuEntries fEntries;
};
