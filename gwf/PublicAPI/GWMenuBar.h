// The framework-drawn menu bar: a menu with the menu-bar flag whose items are the titles, shown
// in a popup windoid in menu-bar mode on the layer window. These functions act on the core's
// current menu bar: creating and showing it, the extra parts at its right end, and the routing of key-downs to key equivalents, mnemonics and open menus.
#pragma once

#include "QRCountedPtr.h"
#include "QRRect.h"

class TGWLeafPart;
class TGWMenu;
class TGWNodePart;
class TQREvent;
class TQRMenuBase;

// The minimize button's image, states 0-2.
constexpr int16 kGWMinimizeButtonImage = 10840;
// An extra part sits this much wider than itself from the bar's right end.
constexpr int32 kGWMenuBarExtraSpacing = 10;

// A framework menu while the layer window exists, else a platform menu; 0x80010002 without
// memory.
void GWCreateMenuBar(bool menuBar, TQRCountedPtr<TQRMenuBase>& out);

// The current bar as a framework menu; null for none and for a platform bar.
TGWMenu* GWCurrentFrameworkMenuBar() noexcept;
// The node of the current bar's windoid that holds its titles and extra parts; null when
// there is no windoid.
TGWNodePart* GWMenuBarWindoid() noexcept;

// Key equivalents with Control, mnemonics with Alt, and otherwise the open popups (also those
// that no title opened: context menus, text popups, tool popups) take the key-down. False
// when nothing took it, for other kinds and without a layer window.
bool GWMenuBarKeyDown(TQREvent& event);
// The application's menus brought up to date, so that titles and keys see current states.
void GWUpdateApplicationMenus();
// Shown popups, or a bar with an open title.
bool GWMenusAreOpen() noexcept;

// An extra part at the bar's right end; keep leaves the extras already there in place.
// Nothing without a bar windoid or when the part is one of its children already.
void GWAddToMenuBar(TGWLeafPart* part, bool keep);
void GWRemoveFromMenuBar(TGWLeafPart* part);
// The union of the extra parts' bounds in the bar windoid's coordinates; empty without any.
void GWGetMenuBarExtrasRect(TQRRect& out);
