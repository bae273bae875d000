// The tools of a toolbar. A tool (TGWToolInfo) is a command with a name, a key, a drawing
// kind and up to six images, plus the shadow and glows derived from them when it is added.
// An entry (TGWToolEntry) is one place in the toolbar: it shows one tool and may hold a set of
// alternates that the user picks from a popup. Derived images are shared through one
// process-wide cache, keyed by source image and colour.
#pragma once

#include "GWHandler.h"
#include "GWMenu.h"
#include "QRImageRef.h"
#include "QRRGB48.h"
#include "QRRect.h"
#include "QRString.h"

#include <memory>
#include <vector>

class TGWToolbarPart;
class TQRPort;
class TQRUIImage;

constexpr int32 kGWToolImageCount = 6;
constexpr int32 kGWToolDerivedCount = 3;
// The menu command of a selectable tool.
constexpr int32 kGWSelectableTool = -1;

// Drawing kinds.
constexpr int32 kGWToolPlain = 0;
constexpr int32 kGWToolRound = 1;
constexpr int32 kGWToolDisc = 2;
constexpr int32 kGWToolBadge = 3;
constexpr int32 kGWToolGlowing = 4;
constexpr int32 kGWToolFading = 5;
constexpr int32 kGWToolKindCount = 6;

// The drawing states: hover or not, enabled or not (an inactive look counts as disabled),
// down or up.
constexpr int32 kGWToolHoverDown = 0;
constexpr int32 kGWToolHoverUp = 1;
constexpr int32 kGWToolDown = 2;
constexpr int32 kGWToolUp = 3;
constexpr int32 kGWToolDisabledDown = 4;
constexpr int32 kGWToolDisabledUp = 5;
constexpr int32 kGWToolStateCount = 6;
constexpr int32 kGWToolPassCount = 4;

// The part class of the rows of an alternates popup.
constexpr const char* kGWToolbarMenuItemPartClassName = "TGWToolbarMenuItemPart";
// The names of keys that have no character to show.
constexpr int16 kGWKeyNamesStringList = 10008;

// What a toolbar hands an entry for a new tool.
struct TGWToolRecord {
    int32 command = 0;
    int32 kind = kGWToolPlain;
    TQRImageRef images[kGWToolImageCount];
    int16 key = 0;
    TQRString255 name;
    int32 menuCommand = kGWSelectableTool;
    bool independent = false;
    bool shadow = false;
};

// One tool. Copies share the derived images and count a cache use for each, so that the cache
// lets an image go exactly when no tool holds it.
struct TGWToolInfo {
    TGWToolInfo() = default;
    TGWToolInfo(const TGWToolInfo& other);
    TGWToolInfo& operator=(const TGWToolInfo& other);
    ~TGWToolInfo();

    bool IsSelectable() const noexcept { return menuCommand == kGWSelectableTool; }
    bool HasImage(int32 index) const noexcept { return images[index].GetImage() != nullptr; }

    int32 command = 0;
    int16 key = 0;
    TQRString255 name;
    int32 menuCommand = kGWSelectableTool;
    bool independent = false;
    bool enabled = false;
    int32 kind = kGWToolPlain;
    TQRImageRef images[kGWToolImageCount];
    TQRImageRef derived[kGWToolDerivedCount];
};

// A derived image of the cache: its source, its colour and the number of tool images using it.
struct TGWToolImageCacheEntry {
    TQRCountedPtr<TQRUIImage> source;
    TQRCountedPtr<TQRUIImage> derived;
    TQRRGB48 color;
    int32 uses;
};

// The process-wide cache, made on first use.
std::vector<TGWToolImageCacheEntry>& GWToolImageCache();

// Makes the menu of an entry's alternates: one item per alternate is appended to it and it is
// popped up with the entry as its anchor.
void GWNewToolsMenu(TGWMenuPtr& out);

// What a tool's tooltip says: its name, then its key in brackets when it has one (the space
// key by its name, 'STR#' 10008 entry 1).
void GWGetToolHelpText(const TGWToolInfo& tool, TQRString& out);

class TGWToolEntry : public TGWHandler {
public:
    TGWToolEntry();
    ~TGWToolEntry() override;

    // 0x80010002 without memory.
    static void New(TQRCountedPtr<TGWToolEntry>& out);

    // The popup goes; the tool becomes the shown one, or, when there is one already, the
    // entry becomes a set of alternates (the shown tool's copy first) and gets the tool last.
    void AddTool(const TGWToolRecord& record);

    bool IsSingle() const noexcept { return fAlternates.empty(); }
    // The alternates, 1 for a single entry, 0 without a tool.
    int32 CountTools() const noexcept;
    // Null without a tool.
    TGWToolInfo* GetShownTool() const noexcept { return fShown.get(); }
    // Null outside the alternates.
    TGWToolInfo* GetAlternate(int32 index) const noexcept;
    int32 GetCommand() const noexcept { return fShown ? fShown->command : 0; }

    // The shown tool is enabled or independent.
    bool IsEnabled() override;
    void SetEnabled(bool enabled) noexcept;
    // The alternate with the command, and the shown tool when it is that command.
    void SetToolEnabled(int32 command, bool enabled) noexcept;
    // Whether a tool of the entry is the command: with any kind, whatever the tool does; else
    // only a selectable or independent tool.
    bool HasCommand(int32 command, bool anyKind) const noexcept;
    // The alternate with the command becomes the shown tool; nothing for a single entry.
    void MakeCurrent(int32 command);
    // The alternate after the shown one, the first after the last.
    void NextAlternate();
    // Key 0 and a disabled entry never match; else the shown tool, or the first alternate,
    // with that key.
    bool FindKey(int16 key, int32& command, int32& menuCommand);
    TQRImageRef& GetDragImage() const noexcept;

    // Entry coordinates. Width and height of the image rectangle, with extras joined with the
    // three derived rectangles.
    TQRRect GetRect(bool withShadow, bool withGlows);
    int32 GetWidth(bool withExtras);
    int32 GetHeight(bool withExtras);
    const TQRRect& GetImageRect();

    // One pass (0-3) of the tool at the entry bounds, clipped to the clip rectangle.
    void Draw(TQRPort& port, const TQRRect& clip, const TGWToolInfo& tool, const TQRRect& bounds, int32 pass,
              bool hover, bool down, bool cornerMark, bool inactive);
    // The drawing state of the flags, the entry's own down flag joining down.
    int32 StateOf(bool hover, bool down, bool inactive);

    // The popup of the alternates at the corner of the bounds that faces away from the bar,
    // tracking from the click point (toolbar coordinates); false for a single entry.
    bool ShowAlternates(TGWToolbarPart& toolbar, const TQRPoint& point);
    TGWMenu* GetPopup() const noexcept { return fPopup.Get(); }
    // Known while its popup may deliver a choice.
    TGWToolbarPart* GetToolbar() const noexcept { return fToolbar; }

    // A row chosen in the popup (message 41): a selectable alternate is requested, another's
    // menu command goes to the current target.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;
    // The handler's, then the popup goes.
    void Detach() override;

    // ---- Layout's and updates' fields ---------------------------------------------------------
    const TQRRect& GetBounds() const noexcept { return fBounds; }
    void SetBounds(const TQRRect& bounds) noexcept { fBounds = bounds; }
    bool IsDown() const noexcept { return fDown; }
    void SetDown(bool down) noexcept { fDown = down; }
    // What an update began with.
    void Remember() noexcept;
    bool ChangedSinceRemembered() noexcept;

private:
    void ComputeRects();
    void ReleasePopup();

    TQRRect fBounds = kQRZeroRect;
    bool fEnabledMemory = true;
    bool fDown = false;
    bool fDownMemory = false;
    TQRRect fImageRect = kQRZeroRect;
    TQRRect fDerivedRects[kGWToolDerivedCount] = {kQRZeroRect, kQRZeroRect, kQRZeroRect};
    bool fRectsComputed = false;
    std::vector<std::unique_ptr<TGWToolInfo>> fAlternates;
    std::unique_ptr<TGWToolInfo> fShown;
    TGWMenuPtr fPopup;
    TGWToolbarPart* fToolbar = nullptr;
};
