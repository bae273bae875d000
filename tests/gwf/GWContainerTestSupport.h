// What the container tests share: the test window with the framework's classes, the data
// file's images and skins, the interface fonts, and parts that record what reaches them.
#pragma once

#include "GWCollapsiblePart.h"
#include "GWImageControlTestSupport.h"
#include "GWNodePart.h"
#include "GWPartRects.h"
#include "GWScrollPart.h"

#include "graphics/FontTestSupport.h"
#include "manifest/DataFileFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace GWTest {

// A node that records the messages reaching it; it answers the column position when given one,
// and keeps the rect of each reveal request.
class TContainerHolder : public TGWNodePart {
public:
    static void Create(TQRCountedPtr<TContainerHolder>& out) { out.Adopt(new TContainerHolder); }

    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override
    {
        types.push_back(type);
        if (type == kGWMsgRevealRect)
            reveals.push_back(*static_cast<const TGWRevealRequest*>(data)->rect);
        if (type == kGWMsgColumnPosition && column != kGWNoColumn) {
            *static_cast<int32*>(data) = column;
            return true;
        }
        if (type == kGWMsgTabSelected)
            tabs.push_back(int32(reinterpret_cast<intptr_t>(data)));
        return TGWNodePart::HandleMessage(type, sender, data);
    }
    int32 Count(int32 type) const
    {
        int32 n = 0;
        for (int32 t : types)
            n += t == type;
        return n;
    }

    std::vector<int32> types;
    std::vector<TQRRect> reveals;
    std::vector<int32> tabs;
    // In screen coordinates; kGWNoColumn answers nothing.
    int32 column = kGWNoColumn;
};

class TContainerTest : public TControlWindowTest {
protected:
    void SetUp() override
    {
        TControlWindowTest::SetUp();
        fData = QROpenDataFile();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
    }
    void TearDown() override
    {
        TControlWindowTest::TearDown();
        fData.reset();
        fFonts.reset();
    }

    TQRCountedPtr<TContainerHolder> HolderNode(TGWNodePart& parent, const TQRRect& bounds, TQRFourCC id = 0)
    {
        return Add<TContainerHolder>(parent, bounds, id);
    }
    static TQRRect RootBoundsOf(TGWLeafPart& part)
    {
        TQRRect r;
        part.GetBoundsInRoot(r);
        return r;
    }

    std::unique_ptr<TQRResourceFile> fData;
    std::unique_ptr<TQRInterfaceFontScope> fFonts;
};

} // namespace GWTest
