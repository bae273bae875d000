// Menus made in code for the menu tests.
#pragma once

#include "GWMenu.h"
#include "QRMenuBase.h"

namespace GWTest {

// A menu item of the text and command, a separator when the text says so.
inline TGWMenuPtr MenuItem(const char* text, int32 command = -1)
{
    TGWMenuItemDescriptor descriptor;
    descriptor.text.AssignCString(text);
    descriptor.command = command;
    descriptor.separator = QRIsMenuSeparator(descriptor.text);
    TGWMenuPtr item;
    TGWMenu::CreateItem(descriptor, item);
    return item;
}

} // namespace GWTest
