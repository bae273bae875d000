// Puts a port's origin and clip back however the drawing in its scope ends.
#pragma once

#include "QRPort.h"

class TGWPortStateScope {
public:
    explicit TGWPortStateScope(TQRPort& port) : fPort(port)
    {
        port.GetOrigin(fOrigin);
        port.GetClipBounds(fClip);
    }
    ~TGWPortStateScope()
    {
        fPort.SetOrigin(fOrigin);
        fPort.ResetClip();
        fPort.ClipRect(fClip);
    }
    TGWPortStateScope(const TGWPortStateScope&) = delete;
    TGWPortStateScope& operator=(const TGWPortStateScope&) = delete;

private:
    TQRPort& fPort;
    TQRPoint fOrigin = {0, 0};
    TQRRect fClip = {0, 0, 0, 0};
};
