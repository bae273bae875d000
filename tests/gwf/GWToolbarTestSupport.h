// What the toolbar tests share: 'TBAR' bytes built by hand, solid tool images, and the test
// window with the framework's classes registered and the images on the resource chain.
#pragma once

#include "GWImageControlTestSupport.h"
#include "GWTestQueue.h"
#include "GWToolbarPart.h"
#include "QRHeadlessBackEnd.h"

#include <string>
#include <vector>

namespace GWTest {

// One tool record of a 'TBAR'; the ids the kind reads follow in order.
struct TTool {
    int32 command;
    std::string name = "tool";
    int16 key = 0;
    int16 menuCommand = kGWSelectableTool;
    int16 independent = 0;
    int16 kind = kGWToolPlain;
    int16 shadow = 0;
    std::vector<int16> ids = {};
};

inline void PutBig(std::string& out, uint32 value, int32 bytes)
{
    for (int32 i = bytes - 1; i >= 0; --i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

inline void PutCounted(std::string& out, const std::string& text)
{
    out.push_back(char(text.size()));
    out += text;
}

// The bytes of a 'TBAR': title, style, count, then each tool as its kind reads it.
inline std::string ToolbarBytes(const std::vector<TTool>& tools, int16 style = 0, const std::string& title = "Tools")
{
    std::string out;
    PutCounted(out, title);
    PutBig(out, uint16(style), 2);
    PutBig(out, uint16(tools.size()), 2);
    for (const TTool& t : tools) {
        PutBig(out, uint32(t.command), 4);
        PutCounted(out, t.name);
        for (int16 v : {t.key, t.menuCommand, t.independent, t.kind})
            PutBig(out, uint16(v), 2);
        const size_t ids = t.kind == kGWToolPlain ? 6 : t.kind == kGWToolBadge ? 2 : t.kind < kGWToolKindCount ? 1 : 0;
        if (t.kind == kGWToolPlain || t.kind == kGWToolBadge)
            PutBig(out, uint16(t.shadow), 2);
        for (size_t i = 0; i < ids; ++i)
            PutBig(out, uint16(i < t.ids.size() ? t.ids[i] : 0), 2);
    }
    return out;
}

inline QRResourceTest::TRaw ToolbarResource(int16 id, const std::string& bytes)
{
    return {kGWTypeToolbar, id, 0, std::nullopt, bytes};
}

// A press on the toolbar at the local point with the button down, as the window's click
// dispatch starts it: the tool tracker it posted, taken from the queue (null for none).
inline std::unique_ptr<TQRMessage> PressToolbar(QRShim::TQRHeadlessBackEnd& backEnd, TTestQueue& queue,
                                                TGWToolbarPart& toolbar, const TQRPoint& at)
{
    TQRPoint screen = at;
    toolbar.LocalToScreenPoint(screen);
    backEnd.MoveMouse(screen);
    backEnd.Button(QRShim::TQRMouseButton::kLeft, true);
    EXPECT_EQ(toolbar.TakeClick(at, 0), kGWClickTaken);
    EXPECT_EQ(queue.queued.size(), 1u);
    if (queue.queued.empty())
        return nullptr;
    std::unique_ptr<TQRMessage> message = std::move(queue.queued.back());
    queue.queued.clear();
    return dynamic_cast<TGWToolTracker*>(message.get()) ? std::move(message) : nullptr;
}

// Tool images: 20 x 20 in colours of their own (ids 1-8), a 24 x 24 one (9) and a 12 x 12
// one (10).
constexpr int16 kToolImages = 8;
constexpr int16 kLargeImage = 9;
constexpr int16 kSmallImage = 10;
constexpr uint32 kToolColor[kToolImages + 1] = {0,        0xC03030, 0x30A040, 0x3050C0, 0xC0A020,
                                                0x8040A0, 0x20A0A0, 0xE07020, 0x606060};

class TToolbarTest : public TControlWindowTest {
protected:
    void SetUp() override
    {
        fWindowRect = {40, 40, 640, 440};
        TControlWindowTest::SetUp();
        fResources.clear();
        for (int16 id = 1; id <= kToolImages; ++id)
            fResources.push_back(SolidImage(id, 20, 20, kToolColor[id]));
        fResources.push_back(SolidImage(kLargeImage, 24, 24, 0x404040));
        fResources.push_back(SolidImage(kSmallImage, 12, 12, 0x808080));
    }
    void TearDown() override
    {
        fToolbars.clear();
        TControlWindowTest::TearDown();
        EXPECT_TRUE(GWToolImageCache().empty());
        EXPECT_TRUE(GWGlobalToolbars().empty());
    }
    // The images and the toolbars given, on the chain.
    void Open(const std::vector<QRResourceTest::TRaw>& toolbars)
    {
        std::vector<QRResourceTest::TRaw> all = fResources;
        all.insert(all.end(), toolbars.begin(), toolbars.end());
        OpenResources(all);
    }
    // A toolbar in the window at the position, not global unless asked, loading the id.
    TGWToolbarPart& Toolbar(int16 id, bool global = false, TQRPoint at = {10, 10})
    {
        TQRCountedPtr<TGWToolbarPart> toolbar;
        toolbar.Adopt(new TGWToolbarPart);
        toolbar->SetGlobal(global);
        toolbar->SetPosition(at, false, false);
        fWindow->AddChild(toolbar.Get());
        toolbar->LoadToolbar(id);
        fToolbars.push_back(toolbar);
        return *toolbar.Get();
    }
    static TGWToolEntry& EntryAt(TGWToolbarPart& toolbar, size_t group, size_t entry)
    {
        return *toolbar.GetGroups().at(group).at(entry).Get();
    }
    // The middle of an entry, in the toolbar's coordinates.
    static TQRPoint Middle(TGWToolEntry& entry)
    {
        const TQRRect& b = entry.GetBounds();
        return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }

    std::vector<QRResourceTest::TRaw> fResources;
    std::vector<TQRCountedPtr<TGWToolbarPart>> fToolbars;
};

} // namespace GWTest
