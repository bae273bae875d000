// The part classes of the visual part editor, registered from start-up after the framework's
// and the resource editors'. A support window or row that the program loads by name from its
// data file is registered twice: its own class first, not creatable, then a plain framework
// windoid, dialogoid or node under the same name, creatable. Any tree read for editing then
// holds inert framework parts; the window's own opening routine switches the flags around its
// load with a TGWRegistryGuard.
#pragma once

constexpr const char* kVLWindowPartEditorInterfaceClassName = "TVLWindowPartEditorInterface";
constexpr const char* kVLPartIDDialogClassName = "TVLPartIDDialog";
constexpr const char* kVLPartEditorWindowClassName = "TVLPartEditorWindow";
constexpr const char* kVLPartHierarchyWindowClassName = "TVLPartHierarchyWindow";
constexpr const char* kVLFontPaletteClassName = "TVLFontPalette";
constexpr const char* kVLImageInfoNodeClassName = "TVLImageInfoNode";
constexpr const char* kVLColumnInfoNodeClassName = "TVLColumnInfoNode";

void RegisterPartEditorClasses();
