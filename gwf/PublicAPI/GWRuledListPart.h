// The ruled list: the list's drawing with a horizontal rule at every multiple of the cell
// height and a frame round the bounds.
#pragma once

#include "GWListPart.h"

constexpr const char* kGWRuledListPartClassName = "TGWRuledListPart";

class TGWRuledListPart : public TGWListPart {
public:
    TGWRuledListPart();
    ~TGWRuledListPart() override;

    static void Create(TQRCountedPtr<TGWRuledListPart>& out);

    const char* GetClassName() const override;
    // The insertion cursor's gaps do not move the rules.
    void Draw(TQRPort& port, const TQRRect& area) override;
};
