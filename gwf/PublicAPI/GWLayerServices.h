// What trackers and drags ask of the windoid layer window: one narrow interface, so that they
// run before the layer window exists. Without a layer window every operation answers "none"
// and feedback goes straight to the screen; the layer window installs its own.
#pragma once

#include "QRCountedPtr.h"
#include "QRPort.h"
#include "QRRect.h"

class TGWLeafPart;

class TGWLayerServices {
public:
    TGWLayerServices() = default;
    TGWLayerServices(const TGWLayerServices&) = delete;
    TGWLayerServices& operator=(const TGWLayerServices&) = delete;
    virtual ~TGWLayerServices();

    virtual bool HasLayerWindow();
    // The part becomes the layer window's top child, drawn above every layer (a drag item).
    virtual void AddLayerTopChild(TGWLeafPart& part);
    // Between screen coordinates and the layer window's own; unchanged without one.
    virtual void LayerScreenToLocal(TQRPoint& point);
    virtual void LayerLocalToScreen(TQRPoint& point);
    // The layer window's content rectangle on the screen; false without one.
    virtual bool GetLayerContentRect(TQRRect& out);
    // The topmost shown window of the layer window containing the screen point, searching the
    // layers from the top down; none here.
    virtual void FindLayerWindowAt(const TQRPoint& screenPoint, TQRCountedPtr<TGWLeafPart>& out);
    // Shows and activates the window, in front of the others of its layer.
    virtual void BringWindowForward(TGWLeafPart& window);
    // The port tracking feedback is drawn on across the whole screen: the layer window's
    // platform port, here the screen's own port.
    virtual void CopyScreenDrawingPort(TQRPortPtr& out);
};

// The caller keeps ownership; null puts the default ("none") back.
void GWSetLayerServices(TGWLayerServices* services) noexcept;
TGWLayerServices& GWLayerServices() noexcept;

// A rectangle between screen coordinates and the layer window's, through its corners.
void GWLayerScreenToLocalRect(TQRRect& rect);
