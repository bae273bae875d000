// Through a render delegate a part hands the drawing of its area to a platform component.
// None exists here: every delegate is the null one, which keeps its bounds and draws nothing.
#pragma once

#include "QRRect.h"

class TQRRenderDelegate {
public:
    // The platform window it would draw into; not used.
    explicit TQRRenderDelegate(void* window);
    TQRRenderDelegate(const TQRRenderDelegate&) = delete;
    TQRRenderDelegate& operator=(const TQRRenderDelegate&) = delete;
    virtual ~TQRRenderDelegate();

    // The owner's rectangle in global coordinates.
    virtual void SetBounds(const TQRRect& rect);
    // The owner draws; the argument is the owner's to pass on.
    virtual void Render(void* context);
    // A rectangle in global coordinates needs drawing again.
    virtual void Update(const TQRRect& rect);
    // Called just before the owner deletes the delegate.
    virtual void Detach();

    TQRRect bounds = {0, 0, 0, 0};
};

class TQRNullRenderDelegate final : public TQRRenderDelegate {
public:
    using TQRRenderDelegate::TQRRenderDelegate;

    void Render(void* context) override;
    void Update(const TQRRect& rect) override;
    void Detach() override;
};

// A new null delegate.
TQRRenderDelegate* QRNewRenderDelegate(void* window);
