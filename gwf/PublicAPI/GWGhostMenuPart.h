// The tile of a ghost menu: an icon and a title on a skin with a shadow. All mouse, key and
// hilite behaviour is the menu item part's; only the measure and the look differ.
#pragma once

#include "GWMenuItemPart.h"

constexpr int16 kGWGhostTileBody = 2010;
constexpr int16 kGWGhostTileShadowBody = 2011;

class TGWGhostMenuItemPart : public TGWMenuItemPart {
public:
    // Both skins are loaded; 0x80010002 when one cannot be made.
    TGWGhostMenuItemPart();
    ~TGWGhostMenuItemPart() override;
    static void Create(TQRCountedPtr<TGWGhostMenuItemPart>& out);

    const char* GetClassName() const override;
    void Measure(int32& width, int32& height) override;
    void Draw(TQRPort& port, const TQRRect& area) override;

private:
    TQRCountedPtr<TGWBody> fTile;
    TQRCountedPtr<TGWBody> fShadow;
};

void GWRegisterGhostMenuParts();
