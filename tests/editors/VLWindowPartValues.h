// What the window, dialog and dialog button panel tests read of a windoid or dialog: its frame
// flags, docking, state images and buttons, each as one line of values, and its content's place.
#pragma once

#include "GWDialogoidPart.h"
#include "GWWindoidPart.h"

#include <sstream>
#include <string>

namespace VLWindowPartValues {

template <class... T>
std::string Joined(const T&... values)
{
    std::ostringstream text;
    ((text << values << ' '), ...);
    return text.str();
}

inline TGWWindoidPart& Windoid(TGWLeafPart& part)
{
    return static_cast<TGWWindoidPart&>(part);
}

inline std::string Images(TGWLeafPart& part)
{
    auto& w = Windoid(part);
    return Joined(w.GetStoredSkinID(0), w.GetStoredSkinID(1), w.GetStoredSkinID(2), w.GetStoredSkinID(3));
}

inline std::string Frame(TGWLeafPart& part)
{
    auto& w = Windoid(part);
    return Joined(w.HasTitleBar(), w.HasSideBar(), w.HasFrame(), w.HasShadow());
}

// The layer, 'Dock', the four sides and the registry name.
inline std::string Docking(TGWLeafPart& part)
{
    auto& w = Windoid(part);
    return Joined(w.GetLayer(), int32(w.GetWindowInfo().dockable), w.CanDockAt(1), w.CanDockAt(2), w.CanDockAt(3),
                  w.CanDockAt(4), w.GetRegistryName().Buffer());
}

// The content's rectangle in the windoid's parent: the place the part stream writes.
inline TQRRect ContentInParent(TGWWindoidPart& windoid)
{
    TQRRect own;
    windoid.GetBoundsToParent(own);
    TQRRect content;
    windoid.GetContentPart()->GetBoundsToParent(content);
    content.Offset(own.left, own.top);
    return content;
}

// The standard buttons and the ids as written, then each own button as title=id.
inline std::string Buttons(TGWLeafPart& part)
{
    auto& d = static_cast<TGWDialogoidPart&>(part);
    std::ostringstream text;
    text << Joined(d.UsesDefault(), "ok", d.GetWrittenOKID(), "cancel", d.GetWrittenCancelID()) << ":";
    for (size_t i = 0; i < d.GetButtonTitles().size(); ++i)
        text << ' ' << d.GetButtonTitles()[i].Buffer() << '=' << d.GetButtonIDs()[i];
    return text.str();
}

} // namespace VLWindowPartValues
