// Every resource that the code names is in the built "Tarvolin.dta". Each part of the system
// that loads a resource of the data file adds its type and id to the manifest.
#include "GWAlert.h"
#include "GWAlertService.h"
#include "GWApplication.h"
#include "GWBody.h"
#include "GWButtonPart.h"
#include "GWCheckboxPart.h"
#include "GWCollapsiblePart.h"
#include "GWColorPart.h"
#include "GWCurvePart.h"
#include "GWCurveToolChooser.h"
#include "GWDialogoidPart.h"
#include "GWDocument.h"
#include "GWDrawerPart.h"
#include "GWEditTextPart.h"
#include "GWGhostMenuPart.h"
#include "GWHierarchicalListPart.h"
#include "GWImagePart.h"
#include "GWCircularSliderPart.h"
#include "GWLinearSliderPart.h"
#include "GWListPart.h"
#include "GWMenuItemPart.h"
#include "GWPopupMenuWindoid.h"
#include "GWPartRegistry.h"
#include "GWProgressWindow.h"
#include "GWSplitBarPart.h"
#include "GWTabPart.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "GWStaticTextPart.h"
#include "GWTextButtonPart.h"
#include "GWFrameworkServices.h"
#include "GWTextPopupPart.h"
#include "GWToolTipWindow.h"
#include "GWToolbarPart.h"
#include "GWWindoidPart.h"
#include "GWWindoidTrackers.h"
#include "QRCachedResource.h"
#include "QRColorIcon.h"
#include "QRCursor.h"
#include "QRException.h"
#include "QRFile.h"
#include "QRFileDialog.h"
#include "QRFileTypeList.h"
#include "QRFontList.h"
#include "QRImageData.h"
#include "QRMenu.h"
#include "QRPixelMap.h"
#include "QRPort.h"
#include "QRResource.h"
#include "QRResourceChain.h"
#include "QRResourceFile.h"
#include "QRString.h"
#include "QRUIImage.h"

#include "DataFileFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Named by the program (its texts) and by the framework (its first support-folder name).
constexpr int16 kAppStringsID = 128;
constexpr int16 kResaveSummaryID = 129;
constexpr int16 kFrameworkStringsID = 10014;
// The files of the two start-up notices.
constexpr int16 kNoticeFilesID = 10009;
// The application's corner windoid.
constexpr int16 kCornerWindowID = 10040;
// The window of resource documents, its class and the parts the class binds.
constexpr int16 kResourceWindowID = 131;
// The resource window's two dialogs and their classes.
constexpr int16 kResourceInfoDialogID = 130;
constexpr int16 kNewResourceDialogID = 134;
constexpr int16 kPreferencesDialogID = 13000;
// The picture the palette windoid shows.
constexpr int16 kPalettePictureID = 10055;

// One row names a resource by the pair that QRGetResource takes, type and id. The third field
// never takes part in the lookup; it is printed when the row fails, so it should tell a reader
// what stops working without that resource.
struct TManifestEntry {
    // An id is unique only within its type, so both fields are needed to tell rows apart: 12003
    // stands in the table as a window, as a menu and as a UI image, and 10016 as a cursor and as a
    // body.
    TQRFourCC type;
    int16 id;
    const char* use;
};

// The rows are looked up independently of each other, so their order has no effect and a pair that
// is listed twice just passes twice. Some ids are written as numbers and others through the
// framework's constants; a constant whose value changes takes its row along, while a plain number
// has to be edited here together with the code that uses it.
constexpr TManifestEntry kManifest[] = {
    {kQRTypeStringList, kQRErrorTextListID, "the texts of the error codes"},
    {kQRTypeStringList, kAppStringsID, "the application's name, preferences file and folder names"},
    {kQRTypeStringList, kResaveSummaryID, "the component re-save's summary"},
    {kQRTypeStringList, kFrameworkStringsID, "the framework's support-folder name"},
    {kQRTypeStringList, kNoticeFilesID, "the files of the start-up notices"},
    {kQRTypeStringList, kGWAlertStrings, "the framework's alerts"},
    {kQRTypeStringList, 11000, "the suffixes of the resource window's size column"},
    {kQRTypeStringList, kGWDockingStrings, "the hint that tells how to undock a windoid"},
    {kQRTypeStringList, kGWFrameworkStrings, "the undo and redo items, the untitled name, the save verbs"},
    {kQRTypeStringList, kGWSaveButtonStrings, "the buttons of the save-changes question"},
    {kQRTypeFileTypes, kQRFileTypesOpen, "the open dialog and every file's type"},
    {kQRTypeStringList, kQRMenuKeyStrings, "the prefixes of menu shortcuts"},
    {kQRTypeStringList, kGWKeyNamesStringList, "the name of the space key in toolbar tooltips"},
    {kQRTypeStringList, kQROpenDialogStrings, "the open chooser's filter of every readable type"},
    {kQRTypeStringList, kQRSaveAlertStrings, "the save chooser's warning about a name without an extension"},
    {kQRTypeFileTypes, kQRFileTypesResourceSave, "the save dialog of resource documents"},
    {kQRTypeStringList, kQRDefaultFontNamesListID, "the families tried for the default font"},
    {kQRTypeUIImage, 10000, "the checkbox"},
    {kQRTypeUIImage, 10001, "the checked checkbox"},
    {kQRTypeUIImage, 10002, "the radio button"},
    {kQRTypeUIImage, 10003, "the radio button that is on"},
    {kQRTypeUIImage, 10054, "the palette swatch of colour wells"},
    {kGWTypeWindow, kGWPaletteWindowID, "the palette windoid of colour wells"},
    {kQRTypeUIImage, kPalettePictureID, "the picture of the palette windoid"},
    {kQRTypeUIImage, 10100, "the close box"},
    {kQRTypeUIImage, 10101, "the pressed close box"},
    {kQRTypeUIImage, 11016, "the handle of drawers on the left and right"},
    {kQRTypeUIImage, 11018, "the handle of drawers on the top and bottom"},
    {kGWTypeBody, 10024, "the classic title look of windoids outside the image and dialog layers"},
    {kGWTypeBody, 10600, "the button bar of dialogoids and alerts"},
    {kQRTypeUIImage, 11100, "the spin arrows, up pressed"},
    {kQRTypeUIImage, 11101, "the spin arrows, down pressed"},
    {kQRTypeUIImage, 11102, "the spin arrows"},
    {kQRTypeUIImage, 11500, "the neutral disclosure triangle"},
    {kQRTypeUIImage, 11501, "the collapsed disclosure triangle"},
    {kQRTypeUIImage, 11502, "the expanded disclosure triangle"},
    {kQRTypeUIImage, 13090, "the dial of circular sliders"},
    {kQRTypeUIImage, 13100, "the desktop tile"},
    {kQRTypeUIImage, 13101, "the large desktop tile"},
    {kQRTypeUIImage, 13102, "the desktop's left picture"},
    {kQRTypeUIImage, 13103, "the desktop's right picture"},
    {kQRTypeUIImage, 13161, "the grip of split bars"},
    {kQRTypeUIImage, 14040, "a resource entry modified"},
    {kQRTypeUIImage, 14041, "a resource with its editor open"},
    {kQRTypeUIImage, 14042, "a modified resource with its editor open"},
    {kQRTypeUIImage, 15001, "the attribute system heap"},
    {kQRTypeUIImage, 15002, "the attribute preload"},
    {kQRTypeUIImage, 15003, "the attribute purgeable"},
    {kQRTypeUIImage, 15004, "the attribute locked"},
    {kQRTypeUIImage, 15005, "the attribute protected"},
    {kQRTypeUIImage, 300, "the lock of read-only documents"},
    {kGWTypeWindow, kResourceWindowID, "the window of resource documents"},
    {kGWTypeWindow, 12017, "the window of plain text documents"},
    {kGWTypeWindow, 12003, "the window of the skin editor"},
    {kGWTypeWindow, 12007, "the part editor's font palette"},
    {kGWTypeNode, 131, "the edit text panel's group"},
    {kGWTypeNode, 136, "the scroll part panel's group"},
    {kGWTypeNode, 141, "the hierarchical list panel's group"},
    {kGWTypeNode, 140, "the image control panel's group"},
    {kGWTypeNode, 200, "the state image row of the image control panel"},
    {kGWTypeNode, 201, "the column row of the hierarchical list panel"},
    {kGWTypeNode, 137, "the scroll bar panel's group"},
    {kGWTypeNode, 147, "the slider panels' common group"},
    {kGWTypeNode, 148, "the linear slider panel's group"},
    {kGWTypeNode, 149, "the circular slider panel's group"},
    {kGWTypeDialog, 12050, "the part editor's part id dialog"},
    {kGWTypeWindow, 12008, "the window of the hex editor"},
    {kGWTypeWindow, 12016, "the window of the mapped-string editor"},
    {kGWTypeNode, 207, "a row of the mapped-string editor"},
    {kGWTypeWindow, 12013, "the window of the string-list editor"},
    {kGWTypeNode, 204, "a row of the string-list editor"},
    {kGWTypeWindow, 12010, "the window of the textual editor"},
    {kGWTypeWindow, 12015, "the form of the component record editor"},
    {kQRTypeStringList, 13003, "the names of skin slices by function"},
    {kQRTypeMenu, 12003, "the skin editor's choice of image"},
    {kQRTypeMenu, 12004, "the skin editor's choice of transfer kind"},
    {kGWTypeWindow, 12006, "the window of the UI image editor"},
    {kGWTypeDialog, 12040, "the UI image editor's question for the icon to import"},
    {kQRTypeMenu, 12006, "the UI image editor's choice of tool"},
    {kQRTypeMenu, 12007, "the UI image editor's choice of picture shown"},
    {kQRTypeMenu, 12008, "the Image menu of the menu bar"},
    {kGWTypeNode, 128, "the property panels' Leaf Part group"},
    {kGWTypeNode, 139, "the property panels' Image group"},
    {kGWTypeNode, 151, "the property panels' Node group"},
    {kGWTypeNode, 133, "the balloon panel's group"},
    {kGWTypeNode, 129, "the checkbox panel's group"},
    {kGWTypeNode, 143, "the colour part panel's group"},
    {kGWTypeNode, 135, "the list panel's group"},
    {kGWTypeNode, 142, "the node reference panel's group"},
    {kGWTypeNode, 132, "the radio button panel's group"},
    {kGWTypeNode, 130, "the static text panel's group"},
    {kGWTypeNode, 134, "the text button panel's group"},
    {kGWTypeNode, 138, "the text popup panel's group"},
    {kQRTypeMenu, 12139, "the chop kinds of image parts"},
    {kGWTypeNode, 145, "the window panel's group"},
    {kGWTypeNode, 146, "the dialog panel's group"},
    {kGWTypeNode, 150, "the dialog button panel's group"},
    {kQRTypeMenu, 12145, "the windoid layers of the window panel"},
    {kQRTypeMenu, 12146, "the state images of the window panel"},
    {kGWTypeWindow, 12005, "the window of the visual part editor"},
    {kGWTypeWindow, 12000, "the part hierarchy window"},
    {kGWTypeWindow, 12004, "the part editor window"},
    {kGWTypeWindow, 12001, "the part palette"},
    {kGWTypeDialog, 12002, "the part palette's description dialog"},
    {kQRTypeUIImage, 12001, "the part palette's trash"},
    {kQRTypeUIImage, 12002, "the part palette's trash under an accepted drag"},
    {kQRTypeUIImage, 12003, "the part palette's info icon"},
    {kQRTypeUIImage, 12004, "the part palette's info icon under an accepted drag"},
    {kQRTypeMenuBar, 1200, "the visual part editor's menu bar"},
    {kQRTypeMenu, 1200, "the visual part editor's layout menu"},
    {kGWTypeWindow, 12014, "the window of the file-type editor"},
    {kGWTypeWindow, 12012, "the window of the menubar editor"},
    {kGWTypeNode, 203, "a row of the menubar editor"},
    {kGWTypeWindow, 12011, "the window of the menu editor"},
    {kQRTypeColorIcon, 11030, "the check mark of menu items"},
    {kQRTypeColorIcon, 11031, "the diamond mark of menu items"},
    {kQRTypeColorIcon, 11032, "the submenu mark"},
    {kQRTypeUIImage, kGWCheckMarkImage, "the check mark of framework menu rows"},
    {kGWTypeBody, kGWTitleHiliteBody, "the skin behind an open menu-bar title"},
    {kQRTypeUIImage, 13083, "the image of the menu-bar title skin"},
    {kGWTypeBody, kGWPopupFrameBody, "the frame skin of popup menus"},
    {kQRTypeUIImage, kGWMenuArrowUpImage, "the up arrow of a scrolling popup menu"},
    {kQRTypeUIImage, kGWMenuArrowDownImage, "the down arrow of a scrolling popup menu"},
    {kQRTypeUIImage, 10840, "the menu bar's minimize button"},
    {kQRTypeCursor, 10016, "the pointing cursor"},
    {kQRTypeCursor, 10017, "the move cursor; hand scrolling and the scroll-bar thumb"},
    {kQRTypeCursor, 10021, "the diagonal resize cursor, top left to bottom right"},
    {kQRTypeCursor, 10022, "the vertical resize cursor"},
    {kQRTypeCursor, 10023, "the horizontal resize cursor"},
    {kQRTypeCursor, 10025, "the cursor of a drag over no drop target"},
    {kQRTypeCursor, 10031, "the diagonal resize cursor, top right to bottom left"},
    {kGWTypeBody, 10014, "the vertical scroll-bar thumb"},
    {kGWTypeBody, 10015, "the horizontal scroll-bar thumb"},
    {kGWTypeBody, 10016, "the vertical scroll-bar arrows"},
    {kGWTypeBody, 10017, "the horizontal scroll-bar arrows"},
    {kGWTypeBody, 10018, "the vertical scroll-bar track"},
    {kGWTypeBody, 10019, "the horizontal scroll-bar track"},
    {kGWTypeBody, 4000, "the vertical thumb of a scroll bar made in code"},
    {kGWTypeBody, 4001, "the horizontal thumb of a scroll bar made in code"},
    {kGWTypeBody, 4010, "the vertical track of a scroll bar made in code"},
    {kGWTypeBody, 4011, "the horizontal track of a scroll bar made in code"},
    {kQRTypeMenuBar, kGWMenuBarID, "the menu bar"},
    {kQRTypeMenuBar, kGWPlatformMenuBarID, "the menu bar the platform's keys go through"},
    {kQRTypeMenu, 1, "the File menu"},
    {kQRTypeMenu, 2, "the Edit menu"},
    {kQRTypeMenu, 3, "the Tools menu"},
    {kQRTypeMenu, 4, "the Resource menu"},
    {kQRTypeMenu, kGWWindowMenuID, "the Window menu"},
    {kQRTypeMenu, kGWFrameworkMenuID, "the application menu"},
    {kQRTypeMenu, kGWLinksMenuID, "the Links menu"},
    {kQRTypeMenu, kGWHelpMenuID, "the Help menu"},
    {kQRTypeStringList, kGWUndoStrings, "the undo and redo texts"},
    {kQRTypeStringList, kGWLinkStrings, "the Links menu's entries"},
    {kQRTypeStringList, kGWHelpStrings, "the Help menu's entries"},
    {kGWTypeBody, kGWButtonFaceBody, "the text button's face"},
    {kGWTypeBody, kGWButtonRingBody, "the default button's ring"},
    {kGWTypeBody, kGWPopupFaceBody, "the text popup's face"},
    {kGWTypeBody, kGWPopupShadowBody, "the shadow under the text popup's face"},
    {kQRTypeUIImage, kGWPopupArrowImage, "the text popup's arrow"},
    {kGWTypeDialog, kGWFileTypeChoiceID, "the choice among the file types matching a file"},
    {kGWTypeWindow, 10500, "the start-up splash"},
    {kGWTypeWindow, kCornerWindowID, "the corner windoid on the desktop"},
    {kQRTypeStringList, kGWEditTextStrings, "the text field's range and unit alerts"},
    {kQRTypeStringList, kGWUnitNameStrings, "the names of the measurement units"},
    {kGWTypeBody, kGWSplitGripBody, "the grip of split bars"},
    {kGWTypeBody, kGWTabSkinNormal, "the skin of text tabs"},
    {kGWTypeBody, kGWTabSkinSelected, "the skin of the selected text tab"},
    {kQRTypeUIImage, kGWSplitGripImage, "the grip mark of split bars"},
    {kQRTypeUIImage, kGWDisclosureNeutral, "the disclosure icon of a collapsible header without content"},
    {kQRTypeUIImage, kGWDisclosureCollapsed, "the disclosure icon of a collapsed header"},
    {kQRTypeUIImage, kGWDisclosureExpanded, "the disclosure icon of an expanded header"},
    {kQRTypeUIImage, kGWHierarchicalCollapsedImage, "the hierarchical list's collapsed node"},
    {kQRTypeUIImage, kGWHierarchicalCollapsedPressedImage, "the hierarchical list's pressed collapsed node"},
    {kQRTypeUIImage, kGWHierarchicalExpandedImage, "the hierarchical list's expanded node"},
    {kQRTypeUIImage, kGWHierarchicalExpandedPressedImage, "the hierarchical list's pressed expanded node"},
    {kQRTypeCursor, kGWCursorResizeVertical, "the cursor of split bars moving up and down"},
    {kQRTypeCursor, kGWCursorResizeHorizontal, "the cursor of split bars moving left and right"},
    {kGWTypeBody, kGWSkinSliderThumb, "the slider thumb"},
    {kGWTypeBody, kGWSkinRailGroove, "the linear slider's rail groove"},
    {kGWTypeBody, kGWSkinRailOuter, "the linear slider's outer rails"},
    {kGWTypeBody, kGWSkinRailMiddle, "the linear slider's middle rail"},
    {kGWTypeBody, kGWSkinRoundThumb, "the circular slider's round thumb"},
    {kQRTypeStringList, kGWSliderStringsID, "the slider's value suffixes and separator"},
    {kGWTypeWindow, kGWToolTipWindowID, "the tooltip windoid"},
    {kGWTypeWindow, kGWProgressWindowID, "the progress windoid of long saves"},
    {kGWTypeBody, kGWProgressTrackBody, "the progress bar's track"},
    {kGWTypeBody, kGWProgressFillBody, "the progress bar's fill"},
    {kGWTypeBody, kGWProgressBackgroundBody, "the background of progress windows and popup panels"},
    {kGWTypeBody, kGWGhostTileBody, "the tile of ghost menus"},
    {kGWTypeBody, kGWGhostTileShadowBody, "the shadow under ghost tiles"},
    {kGWTypeDialog, kGWAlertDialogIDs[0], "the alert of kind 0"},
    {kGWTypeDialog, kGWAlertDialogIDs[1], "the alert of kind 1"},
    {kGWTypeDialog, kGWAlertDialogIDs[2], "the alert of kind 2, with its third button"},
    {kGWTypeDialog, kGWAlertDialogIDs[3], "the alert of kind 3"},
    {kGWTypeDialog, 10052, "the question before the preferences are reset"},
    {kGWTypeDialog, 10501, "the about box"},
    {'Text', 10500, "the credits of the splash and the about box"},
    {kGWTypeDialog, kGWCurveDialogID, "the curve editor"},
    {kGWTypeDialog, kResourceInfoDialogID, "the info dialog of one resource"},
    {kGWTypeDialog, kNewResourceDialogID, "the new-resource dialog"},
    {kGWTypeDialog, kPreferencesDialogID, "the program's preferences"},
    {kQRTypeMenu, 13000, "the stored choices of the preferences"},
    {kQRTypeMenu, 13001, "what editors do with their changes at close"},
    {kGWTypeNode, kGWSkipRowID, "the don't-show-again row of dialogoids"},
    {kQRTypeStringList, kGWDefaultButtonStrings, "the titles of the standard OK and Cancel buttons"},
    {kQRTypeUIImage, kGWSeverityImages[0], "the alerts' information image"},
    {kQRTypeUIImage, kGWSeverityImages[1], "the alerts' caution image"},
    {kQRTypeUIImage, kGWSeverityImages[2], "the alerts' stop image"},
    {kQRTypeUIImage, kGWSeverityImages[3], "the alerts' image of any other severity"},
};

// Every code of the error table; together they reach every item of the error texts.
constexpr int32 kErrorCodes[] = {
    kQRErrFailed, kQRErrNoMemory, kQRErrAbstractCall, kQRErrFault, kQRErrInternal, kQRErrNotImplemented,
    kQRErrAlreadyFree, int32(0x8001000Au), kQRErrUnknown, kQRErrDiskFull, kQRErrIO, kQRErrCannotOpen,
    kQRErrEndOfData, kQRErrTooManyFiles, kQRErrNotFound, kQRErrAccessDenied, kQRErrDriveLocked, kQRErrSharing,
    int32(0x80010031u), kQRErrBadArgument, kQRErrNoVolume, int32(0x80010036u), kQRErrNoAssociation,
    int32(0x80010041u), kQRErrFontEngine, kQRErrClipboard, kQRErrResourceMemory, kQRErrUserCancelled,
    kQRErrResourceNotFound, kQRErrResourceExists, kQRErrResourceProtected, kQRErrResourceNotWritable,
    kQRErrCancelled, kQRErrNotImplementedByObject, kQRErrNoInterface, kQRErrDocFileNotFound,
    kQRErrDocFileUnusable, kQRErrDocWrongDocument, kQRErrDocNoKind, int32(0x8001753Au), kQRErrNoPartClass,
};
// Stated apart from the code table because the two sizes differ: the table has 41 codes and the
// list 32 texts, so some codes share a text. A new text raises this number and also needs a code
// in the table that leads to it.
constexpr int32 kErrorTextItems = 32;
// The error alert puts "File: ..." and "Line: ..." around a text.
constexpr int32 kMaxErrorTextLength = 120;

// The tests below run against the data file that the base fixture holds in fData. Resources found
// by type and id come out of it, so a test that resets fData cuts off its own later lookups.
class DataFile : public TDataFileTest {
protected:
    // Adds one clean-up to that of the base. QRGetFileTypes hands out a list that no test owns,
    // and the file-type test fills it, so it is freed after every test here and does not carry its
    // entries into the next one.
    void TearDown() override
    {
        TDataFileTest::TearDown();
        QRFreeFileTypes();
    }

    // Fetches one text of a string list. Items count from 1, so a caller that loops from 0 has to
    // add one, as the unit names do with unit + 1. A failed lookup is recorded with the list and
    // item number, and the caller still gets a string back and carries on with its own checks.
    std::string Item(int16 id, int32 index)
    {
        TQRString255 text;
        // EXPECT and not ASSERT: the fatal form returns without a value, which compiles only in a
        // function that returns void, and this one returns a string.
        EXPECT_EQ(QRGetIndString(text, id, index), kQRNoError) << "'STR#' " << id << " item " << index;
        // The result is built as a std::string before text goes out of scope, so callers hold a
        // copy of the characters and not a pointer into the local buffer.
        return text.Buffer();
    }
};

// Walks the manifest and asks for each row's resource. The fatal assertion ends the walk at the
// first one that is not there, so one run reports one missing resource; rows after it have not
// been looked at. A resource that is present but empty is reported without stopping.
TEST_F(DataFile, HoldsEveryResourceTheCodeNames)
{
    for (const TManifestEntry& entry : kManifest) {
        // A plain pointer that receives a reference the test has to give back. It starts as null
        // for each row, and the assertion on the result comes before the first use, so a failed
        // lookup is not dereferenced.
        TQRResource* handle = nullptr;
        ASSERT_EQ(QRGetResource(entry.type, entry.id, &handle, true), kQRNoError) << entry.use;
        // Being listed in the file is not enough: a resource of zero bytes would be found but hold
        // nothing to read.
        EXPECT_GT(handle->size, 0) << entry.use;
        // Gives back the reference of this row; unlike the counted pointers in the other tests,
        // nothing does it at the end of the scope.
        handle->Release();
    }
}

// The drawer handle of each side: grip, tab, and two edge skins whose images load.
TEST_F(DataFile, DrawerHandlesOfEverySide)
{
    // The side is the index into three tables at once, grips, tabs and edge skins, so position 0
    // to 3 has to mean the same side in all of them.
    for (int32 side = 0; side < 4; ++side) {
        for (int16 id : {kGWDrawerGripImages[side], kGWDrawerTabImages[side]}) {
            TQRResource* handle = nullptr;
            ASSERT_EQ(QRGetResource(kQRTypeUIImage, id, &handle, true), kQRNoError) << "'UImg' " << id;
            handle->Release();
        }
        // Runs over the whole row of the table for this side, so the number of skins checked
        // follows the table's declaration. These are bodies and not plain images, which is why
        // they are loaded through TGWBody.
        for (int16 id : kGWDrawerEdgeSkins[side]) {
            TQRCountedPtr<TGWBody> skin;
            TGWBody::Create(skin);
            skin->Load(id);
            // The call to Load is not checked itself. That it worked is read from its effects: the
            // body reports the id asked for, and it has slices.
            EXPECT_EQ(skin->GetLoadedID(), id);
            EXPECT_GT(skin->GetSliceCount(), 0u) << "'Body' " << id;
            TQRRect bounds;
            // Slices alone do not prove that there is a picture to cut them from, so the area of
            // the body's first image is checked as well.
            skin->GetImage(0).GetBounds(bounds);
            EXPECT_FALSE(bounds.IsEmpty()) << "the image of 'Body' " << id;
        }
    }
}

// Checks the error texts from both ends. The list must have 32 items, and the codes, put through
// QRErrorTextItem, must lead to 32 different ones. A text added without a code fails the first
// check; a code moved onto another's text can fail the last one, because an item is then no longer
// reached.
TEST_F(DataFile, EveryErrorCodeHasAShortText)
{
    int32 count = 0;
    ASSERT_EQ(QRCountIndStrings(&count, kQRErrorTextListID), kQRNoError);
    EXPECT_EQ(count, kErrorTextItems);
    std::set<int16> items;
    for (int32 code : kErrorCodes) {
        // A set, so codes that share a text count once: 41 codes go in and 32 item numbers must
        // remain.
        items.insert(QRErrorTextItem(code));
        // Declared inside the loop on purpose. QRErrorText can leave its argument as it was, as
        // the end of this test shows, so with one string for all codes the text of the code before
        // could hide a missing one.
        TQRString255 text;
        QRErrorText(code, text);
        EXPECT_GT(text.GetByteLength(), 0) << std::hex << code;
        EXPECT_LE(text.GetByteLength(), kMaxErrorTextLength) << std::hex << code;
    }
    EXPECT_EQ(items.size(), size_t(kErrorTextItems));

    // Without the data file the caller's text stays.
    fData.reset();
    // fData is gone from here on, so these lines must stay at the end of the test: a lookup placed
    // after them would have no data file to read. The string starts with a known word so that an
    // untouched argument can be told from a cleared one.
    TQRString255 kept("kept");
    QRErrorText(kQRErrIO, kept);
    EXPECT_STREQ(kept.Buffer(), "kept");
}

// Covers the two file-type lists. The one for opening goes into the shared list and is then used
// indirectly, through a file object that turns a type into an extension; the one for saving goes
// into a list of the test's own.
TEST_F(DataFile, FileTypeListsGiveTheProgramsTypes)
{
    // This is the shared list itself and not a copy. Loading into it is what prepares the
    // SetFileType call further down, which is given a type but no list.
    TQRFileTypeList* types = QRGetFileTypes();
    ASSERT_EQ(QRLoadFileTypes(kQRFileTypesOpen, *types), kQRNoError);
    struct TExpected {
        TQRFourCC type;
        const char* name;
        // Up to four characters packed into one number, first character in the highest byte and
        // zero after the last: 0x72737200 is 'r', 's', 'r', 0, the same extension that shows up as
        // .rsr in the path below.
        int32 extension;
    };
    const TExpected expected[] = {
        {'rsr ', "Resource File", 0x72737200},
        {'dta ', "Data File", 0x64746100},
        {'Text', "Text File", 0x74787400},
    };
    // Fatal, because the loop reads entries 0 to 2 by index and must not run on a shorter list.
    // The order of the entries counts too, since each is compared with the row at the same place.
    ASSERT_EQ(types->GetCount(), 3u);
    for (uint32 i = 0; i < 3; ++i) {
        const TQRFileTypeEntry& entry = types->GetAt(i);
        EXPECT_EQ(entry.GetType(), expected[i].type);
        EXPECT_STREQ(entry.name.Buffer(), expected[i].name);
        EXPECT_EQ(entry.GetExtension(0), expected[i].extension);
        // Zero in the second place means that the type has a single extension.
        EXPECT_EQ(entry.GetExtension(1), 0);
    }

    // The path begins without an extension and the test creates nothing on disk. Setting the type
    // is expected to complete the name: /tmp/x with type 'rsr ' becomes /tmp/x.rsr, with the
    // extension taken from the list loaded above.
    TQRCountedPtr<TQRFileBase> file;
    QRNewFile(file);
    file->SetFullPath(TQRHeapString("/tmp/x"), false);
    EXPECT_EQ(file->SetFileType('rsr '), kQRNoError);
    EXPECT_STREQ(file->GetPathText().Buffer(), "/tmp/x.rsr");

    // A separate list, so that loading the save types does not disturb the shared one, which holds
    // the open types.
    TQRFileTypeList save;
    ASSERT_EQ(QRLoadFileTypes(kQRFileTypesResourceSave, save), kQRNoError);
    ASSERT_EQ(save.GetCount(), 1u);
    EXPECT_EQ(save.GetAt(0).GetType(), kQRTypeResourceFile);
    EXPECT_TRUE(save.GetAt(0).HasExtension(0x72737200));
}

// Typed units are matched in order, the first name found where the number ends winning: names
// of at least two characters, all different, none the start of a later one. The range message
// takes its four parameters, and typing has its name in the Undo item.
TEST_F(DataFile, TextFieldTextsAreUsable)
{
    // Kept in unit order, which is also the order in which typed units are tried; the check of
    // pairs below depends on it.
    std::vector<std::string> names;
    for (int32 unit = 0; unit < kGWUnitCount; ++unit)
        names.push_back(Item(kGWUnitNameStrings, unit + 1));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_GE(names[i].size(), 2u) << i;
        // Starts at i + 1 because only an earlier name can take the match away from a later one.
        for (size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_NE(names[i], names[j]);
            // Called with position 0, rfind can match only at the very start, so it returns 0 for
            // a prefix and npos otherwise. With "in" before "inch" the result is 0 and the check
            // fails, since "inch" would never be reached. With "inch" before "in" it is npos and
            // passes, because the longer name is tried first. Two equal names fail here as well as
            // on the line above.
            EXPECT_NE(names[j].rfind(names[i], 0), 0u) << names[i] << " starts " << names[j];
        }
    }
    // A parameter whose mark is absent from the text has no place to appear, so all four marks are
    // searched for. Their order is left open, which lets the sentence be worded freely.
    const std::string range = Item(kGWEditTextStrings, kGWEditTextRangeMessage);
    for (const char* param : {"^0", "^1", "^2", "^3"})
        EXPECT_NE(range.find(param), std::string::npos) << param;
    // These have to exist but their wording is not fixed; the same holds for the Undo name after
    // them.
    for (int32 item : {kGWEditTextIntegerWord, kGWEditTextRealWord, kGWEditTextUnitMessage})
        EXPECT_FALSE(Item(kGWEditTextStrings, item).empty()) << item;
    EXPECT_FALSE(Item(kGWFrameworkStrings, kGWTypingCommandName).empty());
}

// These texts become single names in a path. A slash would split one into a folder and a name, and
// "." or ".." would stand for a directory that already exists, so each of them is ruled out along
// with the empty name.
TEST_F(DataFile, FolderAndFileNamesAreUsableNames)
{
    for (const std::string& name : {Item(kFrameworkStringsID, 1), Item(kAppStringsID, 1), Item(kAppStringsID, 2),
                                    Item(kAppStringsID, 3), Item(kNoticeFilesID, 1), Item(kNoticeFilesID, 2)}) {
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_NE(name, ".");
        EXPECT_NE(name, "..");
    }
    // The one name that is pinned to its exact text; the others may change as long as they remain
    // usable.
    EXPECT_EQ(Item(kAppStringsID, 1), "Tarvolin");
}

// Two kinds of check side by side: the shortcut prefixes must be exactly four and none empty, and
// of the two file choosers' texts the warning must also keep the mark for its parameter.
TEST_F(DataFile, ShortcutPrefixesAndChooserTextsAreThere)
{
    int32 count = 0;
    ASSERT_EQ(QRCountIndStrings(&count, kQRMenuKeyStrings), kQRNoError);
    EXPECT_EQ(count, 4);
    // The count above is not fatal, so with a shorter list this loop still runs and Item names the
    // missing positions.
    for (int32 i = 1; i <= 4; ++i)
        EXPECT_FALSE(Item(kQRMenuKeyStrings, i).empty()) << i;
    EXPECT_FALSE(Item(kQROpenDialogStrings, kQRAllReadableFilesItem).empty());
    EXPECT_NE(Item(kQRSaveAlertStrings, kQRNoExtensionAlertItem).find("^0"), std::string::npos);
}

// Ties the alert texts to their parameters. A translator or editor may move the marks within a
// text but not drop one that is listed here. Marks beyond those listed are not looked for, so a
// surplus one goes unnoticed.
TEST_F(DataFile, FrameworkAlertsHoldTheirPlaceholders)
{
    struct TEntry {
        int32 index;
        // Places that an entry leaves out are filled with null by aggregate initialization: {"^0"}
        // gives one mark and two nulls, and {} gives three nulls. A text that needs a fourth mark
        // needs a larger array.
        const char* placeholders[3];
    };
    const TEntry entries[] = {
        {kGWAlertErrorReport, {"^0", "^1", "^2"}},
        {kGWAlertReactivate, {"^0"}},
        {kGWAlertCommandFailed, {"^0", "^1", "^2"}},
        {kGWAlertRevert, {"^0"}},
        {kGWAlertLowMemory, {}},
        {kGWAlertVeryLowMemory, {}},
        {kGWAlertLockedFile, {"^0"}},
        {kGWAlertHelpMissing, {"^0"}},
        {kGWAlertHelpFailed, {"^0"}},
        {kGWAlertUnknownPartClass, {"^0"}},
    };
    for (const TEntry& entry : entries) {
        std::string text = Item(kGWAlertStrings, entry.index);
        EXPECT_FALSE(text.empty()) << entry.index;
        for (const char* placeholder : entry.placeholders) {
            // Skips the null places; a null pointer must not reach std::string::find, which reads
            // it as a C string.
            if (placeholder) {
                EXPECT_NE(text.find(placeholder), std::string::npos) << entry.index << " " << placeholder;
            }
        }
    }
}

// The texts around a document's life: titles and commands, the closing questions and their
// buttons. Two styles of mark occur, "<<<" in the framework strings and "^0" in the save question,
// so a text moved from one list to the other needs its mark changed.
TEST_F(DataFile, DocumentTextsHoldTheirPlaceholders)
{
    for (int32 index : {5, 6, kGWStringUntitled})
        EXPECT_NE(Item(kGWFrameworkStrings, index).find("<<<"), std::string::npos) << index;
    // These texts are checked for presence alone; the test sets no demand on a mark in them.
    for (int32 index : {kGWStringClosing, kGWStringQuitting, 11, 14})
        EXPECT_FALSE(Item(kGWFrameworkStrings, index).empty()) << index;
    for (int32 index = 1; index <= 3; ++index)
        EXPECT_FALSE(Item(kGWSaveButtonStrings, index).empty()) << index;
    EXPECT_NE(Item(kGWSaveQuestionStrings, kGWSaveQuestion).find("^0"), std::string::npos);
}

} // namespace

// Both button skins lay out from their current image, so each body's four images load with one
// size; every slice is drawn; the face leaves its margin transparent for the ring, and the
// hidden ring is transparent throughout.
TEST_F(DataFile, SliderSkinsHaveTwoLooksOfOneSizeAndTheValueTextsAreThere)
{
    // The half sizes come from the skin's bounds: every image of a body has the same size.
    for (int16 id : {kGWSkinSliderThumb, kGWSkinRailGroove, kGWSkinRailOuter, kGWSkinRailMiddle, kGWSkinRoundThumb}) {
        // Adds the id to every failure message within this pass of the loop. The checks below do
        // not print it themselves, so without this a failure would not tell which skin it belongs
        // to.
        SCOPED_TRACE(id);
        TQRCountedPtr<TGWBody> body;
        TGWBody::Create(body);
        body->Load(id);
        EXPECT_GT(body->GetSliceCount(), 0u);
        TQRRect disabled;
        TQRRect enabled;
        // Both image pointers are checked fatally before the bounds are read, so the size
        // comparison does not run for a look that has no image.
        ASSERT_NE(body->GetImage(0).GetImage(), nullptr);
        ASSERT_NE(body->GetImage(1).GetImage(), nullptr);
        body->GetImage(0).GetBounds(disabled);
        body->GetImage(1).GetBounds(enabled);
        // One check for emptiness serves both looks, because the next line requires the two
        // rectangles to be equal.
        EXPECT_FALSE(enabled.IsEmpty());
        EXPECT_EQ(enabled, disabled);
    }
    // The leading space belongs to the suffix: put directly after the value 50 it gives "50 %".
    // The progress window test relies on this same item, so a change here concerns sliders and
    // progress alike.
    EXPECT_EQ(Item(kGWSliderStringsID, 1), " %");
    // Compared byte by byte: the item has to be the single byte 0xB0. The same sign stored as a
    // two-byte UTF-8 sequence would not match.
    EXPECT_EQ(Item(kGWSliderStringsID, 2), "\xB0");
    EXPECT_FALSE(Item(kGWSliderStringsID, 3).empty());
    // Empties the shared image cache, so that the next test gets its images from the data file and
    // not from what this one left behind.
    QRFreeUIImageCache();
}

// The tile lays out from its current image, which changes with the hilite: both images of the
// tile have one size. No ghost menu ships: context menus keep their ordinary form.
TEST_F(DataFile, GhostTilesHaveTwoLooksOfOneSizeAndAShadow)
{
    TQRCountedPtr<TGWBody> tile;
    TGWBody::Create(tile);
    tile->Load(kGWGhostTileBody);
    EXPECT_GT(tile->GetSliceCount(), 0u);
    // Index 0 is the ordinary look and index 1 the hilited one. If their sizes differed, the tile
    // would change its layout at the moment the pointer hilites it.
    ASSERT_NE(tile->GetImage(0).GetImage(), nullptr);
    ASSERT_NE(tile->GetImage(1).GetImage(), nullptr);
    TQRRect normal;
    TQRRect hilited;
    tile->GetImage(0).GetBounds(normal);
    tile->GetImage(1).GetBounds(hilited);
    EXPECT_FALSE(normal.IsEmpty());
    EXPECT_EQ(normal, hilited);

    // The shadow is held to less than the tile: slices and a first image. Its second image is not
    // examined, so the shadow may do without one.
    TQRCountedPtr<TGWBody> shadow;
    TGWBody::Create(shadow);
    shadow->Load(kGWGhostTileShadowBody);
    EXPECT_GT(shadow->GetSliceCount(), 0u);
    EXPECT_NE(shadow->GetImage(0).GetImage(), nullptr);
    QRFreeUIImageCache();
}

TEST_F(DataFile, TheTreeTrianglesShareOneSizeThatFitsARowAndTheIndent)
{
    // Centred in an 18-pixel row and drawn 3 pixels from the left, inside the first indent.
    TQRRect first = kQRZeroRect;
    // The order of this list matters: the collapsed image must come first, because the reference
    // size is taken from it. With another image in front, that one would be compared with the zero
    // rectangle and fail.
    for (int16 id : {kGWHierarchicalCollapsedImage, kGWHierarchicalCollapsedPressedImage, kGWHierarchicalExpandedImage,
                     kGWHierarchicalExpandedPressedImage}) {
        SCOPED_TRACE(id);
        TQRCountedPtr<TQRUIImage> image;
        QRGetUIImage(id, image);
        // The result of QRGetUIImage is not looked at, so a missing image shows itself here as an
        // empty pointer, before the bounds are read.
        ASSERT_TRUE(image);
        const TQRRect& bounds = image->GetBounds();
        // The size is copied into first, which is declared outside the loop, since image and its
        // bounds belong to one pass and the later passes still need the value.
        if (id == kGWHierarchicalCollapsedImage)
            first = bounds;
        EXPECT_EQ(bounds, first);
        EXPECT_LE(bounds.Height(), kGWHierarchicalRowHeight);
        // Drawn from pixel 3, a triangle 19 wide ends at 3 + 19 = 22, so a wider one would reach
        // past the room meant for it.
        EXPECT_LE(bounds.Width(), 19);
        EXPECT_FALSE(bounds.IsEmpty());
    }
    QRFreeUIImageCache();
}

// Checks the face and the ring of a button in three steps: all images are present with one size,
// all slices have a function and a source area, and then single pixels are read to see that the
// transparent parts really are transparent. The last step depends on the first, since it uses one
// rectangle for all the images.
TEST_F(DataFile, ButtonSkinsAreWholeBodies)
{
    // The width in pixels of the border that the face leaves free on all four sides. The ring
    // shows through there, so an opaque pixel in the border would cover part of it.
    constexpr int32 kRingMargin = 2;
    // Reads one pixel as a 32-bit value and keeps its top byte, the alpha: 0x80FF0000 >> 24 is
    // 0x80, half transparent, and 0 means that nothing is drawn. There is no range check, so x and
    // y must lie within the image.
    auto alphaAt = [](TQRImageRef& ref, int32 x, int32 y) { return ref.GetImage()->GetPixelMap()->Row32(y)[x] >> 24; };
    for (int16 id : {kGWButtonFaceBody, kGWButtonRingBody}) {
        SCOPED_TRACE(id);
        TQRCountedPtr<TGWBody> body;
        TGWBody::Create(body);
        body->Load(id);
        EXPECT_EQ(body->GetSliceCount(), 9u);
        TQRRect first;
        body->GetImage(0).GetBounds(first);
        EXPECT_FALSE(first.IsEmpty());
        // Every state is compared with image 0. A button changes state by changing its current
        // image, and images of different sizes would make the layout jump. The fatal check also
        // protects the pixel loop, which goes straight through the image pointers.
        for (int32 i = 0; i < kGWBodyImageCount; ++i) {
            ASSERT_NE(body->GetImage(i).GetImage(), nullptr) << i;
            TQRRect bounds;
            body->GetImage(i).GetBounds(bounds);
            EXPECT_EQ(bounds, first) << i;
        }
        // A slice without a function would have no part in drawing the button, and one with an
        // empty source would have no pixels to give; either means that the body is incomplete.
        for (uint32 i = 0; i < body->GetSliceCount(); ++i) {
            EXPECT_NE(body->GetSlice(i).fFunctions, 0) << i;
            EXPECT_FALSE(body->GetSlice(i).fSource.IsEmpty()) << i;
        }
        // The loops begin at 0 and use bottom and right as the limits, so they take it that the
        // image's bounds start at 0,0. The coordinates then serve directly as row and column of
        // the pixel map.
        for (int32 y = 0; y < first.bottom; ++y)
            for (int32 x = 0; x < first.right; ++x) {
                // Right and bottom are exclusive, so the border is the same width on each side. In
                // an image 20 wide with a margin of 2, columns 0, 1, 18 and 19 belong to it and 2
                // to 17 do not.
                const bool margin = x < kRingMargin || y < kRingMargin || x >= first.right - kRingMargin ||
                                    y >= first.bottom - kRingMargin;
                // The hidden ring has to be clear over the whole image and not just at its border.
                // The other images of the ring are not read here, since a visible ring must have
                // pixels that are drawn.
                if (id == kGWButtonRingBody) {
                    EXPECT_EQ(alphaAt(body->GetImage(kGWRingHidden), x, y), 0u) << x << "," << y;
                } else if (margin) {
                    // Only the border of the face is tested, and only in the three states named;
                    // pixels inside it may have any alpha.
                    for (int32 state : {kGWFaceDisabled, kGWFaceNormal, kGWFacePressed})
                        EXPECT_EQ(alphaAt(body->GetImage(state), x, y), 0u) << state << " " << x << "," << y;
                }
            }
    }
    QRFreeUIImageCache();
}

// Loads both windoids through the part registry and compares them with their expected layer and
// size, then checks that the splash and the about box each have a place for the version and the
// credits. All of it is read from the loaded trees; nothing is shown on the screen.
TEST_F(DataFile, TheSplashAndTheCornerWindoidAreWindoidsWithTheirOwnBackground)
{
    // The registry is shared by all tests in the process. It is cleared before the framework's
    // classes are registered, so that a class left by an earlier test cannot be used, and cleared
    // again at the end for the tests that follow.
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    struct TExpected {
        int16 id;
        int32 layer;
        TQRPoint size;
    };
    for (const TExpected& expected : {TExpected{10500, kGWLayerDialog, {420, 240}},
                                      TExpected{kCornerWindowID, kGWLayerDeco, {150, 36}}}) {
        SCOPED_TRACE(expected.id);
        TQRCountedPtr<TGWLeafPart> tree;
        TGWPartRegistry::LoadPart(kGWTypeWindow, expected.id, &tree, false);
        // dynamic_cast returns null both for an empty tree and for a part of another class, so the
        // one assertion after it covers a failed load and a wrong class.
        auto* windoid = dynamic_cast<TGWWindoidPart*>(tree.Get());
        ASSERT_NE(windoid, nullptr);
        EXPECT_EQ(windoid->GetLayer(), expected.layer);
        EXPECT_FALSE(windoid->HasTitleBar());
        EXPECT_FALSE(windoid->HasFrame());
        EXPECT_FALSE(windoid->IsShownFlag()) << "the application shows it";
        TGWNodePart* content = windoid->GetContentPart();
        ASSERT_NE(content, nullptr);
        TQRPoint size;
        content->GetSize(size);
        EXPECT_EQ(size, expected.size);
        // The background covers the content and follows its edges.
        TGWLeafPart* background = content->GetChildAt(0);
        TQRRect bounds;
        background->GetBoundsToParent(bounds);
        // The bounds are in the parent's coordinates, so a background that covers its parent
        // starts at 0,0 and ends at the size: 0, 0, 420, 240 for the splash. The parentheses
        // around the braces are needed, because the preprocessor would otherwise take the commas
        // as separating macro arguments.
        EXPECT_EQ(bounds, (TQRRect{0, 0, expected.size.x, expected.size.y}));
        // Bound on all four edges, the background grows with the content; without this a resized
        // windoid would show a strip it does not cover.
        EXPECT_EQ(background->GetEdgeBinding(), TGWEdgeBinding(true, true, true, true));
        // The tree is detached while its pointer still holds it and while the registry is still
        // filled; the reset comes after all trees are done with.
        tree->Detach();
    }
    // The splash and the about box both show the version and the credits.
    for (auto [type, id] : {std::pair{kGWTypeWindow, int16(10500)}, std::pair{kGWTypeDialog, int16(10501)}}) {
        SCOPED_TRACE(id);
        TQRCountedPtr<TGWLeafPart> tree;
        TGWPartRegistry::LoadPart(type, id, &tree, false);
        ASSERT_TRUE(tree);
        EXPECT_NE(tree->FindPartByID(kGWPartVersion), nullptr) << "the version's place";
        EXPECT_NE(tree->FindPartByID(kGWPartCredits), nullptr) << "the credits' place";
        tree->Detach();
    }
    TGWPartRegistry::Reset();
}

// Holds the window's resource to what its class expects: document layer, title with a place for
// the name, and the parts by their ids and kinds. An id that is changed in the resource alone, or
// a control swapped for one of another class, fails here.
TEST_F(DataFile, TheResourceWindowIsADocumentWindoidTitledByItsDocumentWithThePartsItsClassBinds)
{
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    // Read plainly, as any load but the document's own reads it.
    GWRegisterSubstitute<TGWWindoidPart>("TVLWindow", true);
    TQRCountedPtr<TGWLeafPart> tree;
    // The order before this line matters: reset, then the framework's classes, then the substitute
    // for "TVLWindow". With the substitute in place the loader builds a plain windoid for that
    // class name, so the resource can be checked without the application's own window class.
    TGWPartRegistry::LoadPart(kGWTypeWindow, kResourceWindowID, &tree, false);
    auto* windoid = dynamic_cast<TGWWindoidPart*>(tree.Get());
    ASSERT_NE(windoid, nullptr);
    EXPECT_EQ(windoid->GetLayer(), kGWLayerDocument);
    EXPECT_TRUE(windoid->HasTitleBar());
    EXPECT_TRUE(windoid->IsDocumentWindow());
    EXPECT_FALSE(windoid->IsShownFlag()) << "the document shows it once it is placed";
    TQRString255 title;
    windoid->CopyBaseTitle(title);
    // These two only receive the position that the search finds. The test needs just the yes or no
    // that the function returns.
    int32 start = -1, rest = 0;
    EXPECT_TRUE(GWFindTitlePlaceholder(title, start, rest)) << "the document's name goes into the title";
    // Finds a part by id and returns it as a leaf part, or null if there is none. Callers put the
    // result straight into a dynamic_cast, which passes null on, so a missing part and a part of
    // the wrong class fail the same check.
    auto kindOf = [&](TQRFourCC id) -> TGWLeafPart* {
        IGWPart* part = windoid->FindPartByID(id);
        return part ? part->GetLeafPart() : nullptr;
    };
    for (TQRFourCC button : {1, 2})
        EXPECT_NE(dynamic_cast<TGWButtonPart*>(kindOf(button)), nullptr) << button;
    for (TQRFourCC list : {3, 6})
        EXPECT_NE(dynamic_cast<TGWListPart*>(kindOf(list)), nullptr) << list;
    EXPECT_NE(dynamic_cast<TGWStaticTextPart*>(kindOf(9)), nullptr);
    EXPECT_NE(dynamic_cast<TGWImagePart*>(kindOf('LckI')), nullptr);
    // The type list fills the scroll part of its container, whose height the window grows by.
    TGWLeafPart* box = kindOf(4);
    ASSERT_NE(box, nullptr);
    // One of the four edges is left unbound, unlike the scroll parts below, which are bound on all
    // four. Binding that edge as well would make the container stretch with the window, where the
    // window is meant to decide its height.
    EXPECT_EQ(box->GetEdgeBinding(), TGWEdgeBinding(true, true, false, true));
    // Both lists scroll, each in a scroll part with its bar, linked both ways, in its container.
    const struct {
        // The ids of one scrolling list, from the inside out, with its bar. The first row reads:
        // list 3 lies in scroll part 'TScr', which lies in container 4 beside the bar 'TBar'. The
        // second does the same for list 6 in container 7.
        TQRFourCC list, container, scroll, bar;
    } scrolled[] = {{3, 4, 'TScr', 'TBar'}, {6, 7, 'RScr', 'RBar'}};
    for (const auto& s : scrolled) {
        SCOPED_TRACE(s.list);
        auto* scroll = dynamic_cast<TGWScrollPart*>(kindOf(s.scroll));
        auto* bar = dynamic_cast<TGWScrollbarPart*>(kindOf(s.bar));
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(bar, nullptr);
        // The list is a child of the scroll part, while the scroll part and the bar are both
        // children of the container; a bar placed inside the scroll part would move along with the
        // content. The casts give both sides of the comparison the same pointer type.
        EXPECT_EQ(static_cast<TGWLeafPart*>(kindOf(s.list)->GetParent()), scroll);
        EXPECT_EQ(static_cast<TGWLeafPart*>(scroll->GetParent()), kindOf(s.container));
        EXPECT_EQ(static_cast<TGWLeafPart*>(bar->GetParent()), kindOf(s.container));
        EXPECT_EQ(scroll->GetEdgeBinding(), TGWEdgeBinding(true, true, true, true));
        EXPECT_TRUE(bar->IsVertical());
        // The link is checked in both directions, since each part holds its own list of ids: the
        // scroll part must name the bar and the bar the scroll part. Exactly one member is
        // required, and the fatal form keeps the read of element 0 within the list.
        ASSERT_EQ(scroll->GetLinkedParts().GetMemberIDs().GetCount(), 1u);
        EXPECT_EQ(scroll->GetLinkedParts().GetMemberIDs()[0], s.bar);
        ASSERT_EQ(bar->GetLinkedParts().GetMemberIDs().GetCount(), 1u);
        EXPECT_EQ(bar->GetLinkedParts().GetMemberIDs()[0], s.scroll);
    }
    windoid->Close();
    TGWPartRegistry::Reset();
}

// One table describes the three dialogs, and one loop loads each of them and compares the kind of
// every listed part. A part that a dialog class starts to look up needs an entry in its row. Parts
// that are not listed are not reported, so the resource may hold more than the table does.
TEST_F(DataFile, TheProgramsDialogsHoldThePartsTheirClassesLookUp)
{
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    // Read plainly, as any load but the dialogs' own reads them.
    GWRegisterSubstitute<TGWDialogoidPart>("TVLInfoDlg", true);
    GWRegisterSubstitute<TGWDialogoidPart>("TVLNewDlg", true);
    GWRegisterSubstitute<TGWDialogoidPart>("TVLPreferences", true);
    // The kinds of control the table can ask for. A further kind also needs its own branch in the
    // conditional below, because whatever is not a field, box or popup is tested there as a list.
    enum TKind { kField, kBox, kList, kPopup };
    struct TDialog {
        int16 id;
        const char* className;
        // A vector, since the dialogs have different numbers of parts: six, eight and three.
        std::vector<std::pair<TQRFourCC, TKind>> parts;
    };
    const TDialog dialogs[] = {
        {kResourceInfoDialogID, "TVLInfoDlg",
         {{'RsID', kField}, {'RsNm', kField}, {'RPrg', kBox}, {'RPrl', kBox}, {'RLck', kBox}, {'RPrt', kBox}}},
        {kNewResourceDialogID, "TVLNewDlg",
         {{'RKLs', kList}, {'RKnd', kField}, {'RsID', kField}, {'RNam', kField}, {'RPrg', kBox}, {'RPrl', kBox},
          {'RLck', kBox}, {'RPrt', kBox}}},
        {kPreferencesDialogID, "TVLPreferences", {{'StrA', kPopup}, {'ClsE', kPopup}, {'Mont', kField}}},
    };
    for (const TDialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.className);
        TQRCountedPtr<TGWLeafPart> tree;
        TGWPartRegistry::LoadPart(kGWTypeDialog, dialog.id, &tree, false);
        auto* dialogoid = dynamic_cast<TGWDialogoidPart*>(tree.Get());
        ASSERT_NE(dialogoid, nullptr);
        for (const auto& [id, kind] : dialog.parts) {
            IGWPart* found = dialogoid->FindPartByID(id);
            // A part that is not found becomes null here, and each of the casts below turns null
            // into false. It is therefore reported with its id, and the loop goes on to the next
            // part.
            TGWLeafPart* part = found ? found->GetLeafPart() : nullptr;
            const bool right = kind == kField   ? dynamic_cast<TGWEditTextPart*>(part) != nullptr
                               : kind == kBox   ? dynamic_cast<TGWCheckboxPart*>(part) != nullptr
                               : kind == kPopup ? dynamic_cast<TGWTextPopupPart*>(part) != nullptr
                                                : dynamic_cast<TGWListPart*>(part) != nullptr;
            EXPECT_TRUE(right) << std::hex << id;
        }
        EXPECT_TRUE(dialogoid->UsesDefault()) << "the standard OK and Cancel";
        EXPECT_FALSE(dialogoid->IsShownFlag());
        if (dialog.id == kPreferencesDialogID) {
            // The popups' commands are the values they stand for: 2 is the stored choice's
            // default, 1 and 2 the two close rules.
            const std::pair<TQRFourCC, std::vector<int32>> popups[] = {{'StrA', {2}}, {'ClsE', {1, 2}}};
            // Done for the preferences alone, the one dialog in the table with popups.
            for (const auto& [id, commands] : popups) {
                IGWPart* found = dialogoid->FindPartByID(id);
                auto* popup = found ? dynamic_cast<TGWTextPopupPart*>(found->GetLeafPart()) : nullptr;
                ASSERT_NE(popup, nullptr);
                for (int32 command : commands) {
                    // A round trip: the command is set and must be read back unchanged. 'ClsE' is
                    // given 1 and then 2, so the second pass also shows that the value moves on
                    // from the first.
                    popup->SetAction(command, false);
                    EXPECT_EQ(popup->GetActionValue(), command) << std::hex << id;
                }
            }
        }
        dialogoid->Detach();
    }
    TGWPartRegistry::Reset();
}

// Checks the two small windows one after the other. The tooltip sits in a block of its own, so
// that its tree and its guard are both gone before the progress window is loaded.
TEST_F(DataFile, TheTooltipAndProgressWindowsAreMenuWindoidsWithTheirParts)
{
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    {
        // The guard lives as long as the block. It is declared before the tree, and C++ destroys
        // locals in reverse order, so the tree's pointer is released while the guard is still in
        // force.
        TGWRegistryGuard own(kGWToolTipWindowClassName, true);
        TQRCountedPtr<TGWLeafPart> tree;
        TGWPartRegistry::LoadPart(kGWTypeWindow, kGWToolTipWindowID, &tree, false);
        auto* tip = dynamic_cast<TGWToolTipWindow*>(tree.Get());
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->GetLayer(), kGWLayerMenu);
        EXPECT_EQ(tip->GetClickMoveMode(), 0);
        EXPECT_FALSE(tip->IsShownFlag());
        TGWStaticTextPart* text = tip->GetTextPart();
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->GetWrap());
        // The resource brings no text of its own, so nothing left over can appear before the real
        // tip is set.
        EXPECT_TRUE(text->GetText().IsEmpty());
        EXPECT_EQ(text->GetEdgeBinding(), TGWEdgeBinding(true, true, true, true));
        EXPECT_EQ(tip->GetContentPart()->GetChildAt(0)->GetEdgeBinding(), TGWEdgeBinding(true, true, true, true))
            << "a background of its own";
        tip->Close();
    }
    TQRCountedPtr<TGWLeafPart> tree;
    TGWPartRegistry::LoadPart(kGWTypeWindow, kGWProgressWindowID, &tree, false);
    auto* window = dynamic_cast<TGWProgressWindow*>(tree.Get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetLayer(), kGWLayerMenu);
    IGWPart* bar = window->FindPartByID(kGWProgressBarID);
    ASSERT_NE(bar, nullptr);
    auto* progress = dynamic_cast<TGWProgressPart*>(bar->GetLeafPart());
    ASSERT_NE(progress, nullptr);
    TQRPoint barSize;
    progress->GetSize(barSize);
    EXPECT_GT(barSize.x, barSize.y) << "wider than high";
    // The track and the fill are drawn inside the same bar, so the image of neither may be higher
    // than the bar, and a height of zero would mean that there is no image to draw. The widths are
    // not compared.
    for (int16 id : {kGWProgressTrackBody, kGWProgressFillBody}) {
        TQRCountedPtr<TGWBody> skin;
        TGWBody::Create(skin);
        skin->Load(id);
        TQRRect image;
        skin->GetImage(0).GetBounds(image);
        EXPECT_GT(image.Height(), 0) << id;
        EXPECT_LE(image.Height(), barSize.y) << id;
    }
    IGWPart* text = window->FindPartByID(kGWProgressTextID);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(dynamic_cast<TGWStaticTextPart*>(text->GetLeafPart()), nullptr);
    // The percent sign comes from the slider's list, so the progress window depends on a text that
    // belongs to another part.
    EXPECT_EQ(Item(kGWSliderStringsID, 1), " %") << "the percent suffix";
    window->Close();
    TGWPartRegistry::Reset();
}

// The palette lies above dialogoids, and is nothing but its picture, which covers the whole
// content: every pixel read back under the pointer is one of the palette's.
TEST_F(DataFile, ThePaletteWindoidIsAMenuWindoidShowingOnlyItsPicture)
{
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    TQRCountedPtr<TGWLeafPart> tree;
    TGWPartRegistry::LoadPart(kGWTypeWindow, kGWPaletteWindowID, &tree, false);
    auto* windoid = dynamic_cast<TGWWindoidPart*>(tree.Get());
    ASSERT_NE(windoid, nullptr);
    EXPECT_EQ(windoid->GetLayer(), kGWLayerMenu);
    EXPECT_FALSE(windoid->HasTitleBar());
    EXPECT_FALSE(windoid->HasFrame());
    EXPECT_FALSE(windoid->IsShownFlag()) << "the colour part shows it";
    TGWNodePart* content = windoid->GetContentPart();
    ASSERT_NE(content, nullptr);
    // Exactly one child: a second one could lie over the picture, and the colour read under the
    // pointer would then not be the palette's. The check is fatal because child 0 is fetched next.
    ASSERT_EQ(content->GetChildCount(), 1u);
    auto* picture = dynamic_cast<TGWImagePart*>(content->GetChildAt(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetImageID(), kPalettePictureID);
    TQRCountedPtr<TQRUIImage> image;
    QRGetUIImage(kPalettePictureID, image);
    ASSERT_TRUE(image);
    // Three rectangles that must agree. Part and image being equal means that the picture is shown
    // at its own size; part and content being equal means that no strip of the windoid is left
    // without picture.
    TQRRect imageBounds, partBounds, contentBounds;
    imageBounds = image->GetBounds();
    picture->GetBoundsToParent(partBounds);
    content->GetBounds(contentBounds);
    EXPECT_EQ(partBounds, imageBounds);
    EXPECT_EQ(partBounds, contentBounds);
    // The tree goes first, then the registry that built it, then the cached images.
    tree->Detach();
    TGWPartRegistry::Reset();
    QRFreeUIImageCache();
}

// Loads the alerts through the framework's own function, GWLoadAlert, and not by resource id, so
// the step from kind to dialog is tested with it. After the loop come the texts and the row that
// dialogoids share.
TEST_F(DataFile, TheAlertsAreAlertsWithTheirPartsAndTheStandardButtonsHaveTheirTitles)
{
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    for (int32 kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        TQRCountedPtr<TGWAlert> alert;
        GWLoadAlert(alert, kind);
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->GetLayer(), kGWLayerDialog);
        EXPECT_TRUE(alert->UsesDefault());
        auto* message = dynamic_cast<TGWStaticTextPart*>(alert->FindPartByID(kGWAlertMessageID)->GetLeafPart());
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->GetWrap());
        EXPECT_EQ(message->GetEdgeBinding(), TGWEdgeBinding(true, true, true, true)) << "it follows the frame";
        TQRPoint size;
        message->GetSize(size);
        // The message has exactly the minimum height in the resource, so an alert starts at its
        // smallest and a longer message has to add to it.
        EXPECT_EQ(size.y, kGWAlertMinimumMessageHeight);
        // The severity image part is as large as the images.
        TQRPoint imageSize;
        alert->FindPartByID(kGWAlertSeverityID)->GetSize(imageSize);
        // Each of the four alerts is compared with all four severity images, 16 comparisons in
        // all. An image of another size than its part would fail whichever alert it turned up in.
        for (int16 id : kGWSeverityImages) {
            TQRCountedPtr<TQRUIImage> image;
            QRGetUIImage(id, image);
            ASSERT_TRUE(image) << id;
            EXPECT_EQ(image->GetBounds().Width(), imageSize.x) << id;
            EXPECT_EQ(image->GetBounds().Height(), imageSize.y) << id;
        }
        // Comparing two booleans checks both directions: the third button must be there for kind 2
        // and must be absent for kinds 0, 1 and 3.
        EXPECT_EQ(alert->FindPartByID(kGWAlertNoButtonID) != nullptr, kind == 2);
        alert->CloseDialog();
    }
    EXPECT_EQ(Item(kGWDefaultButtonStrings, 1), "OK");
    EXPECT_EQ(Item(kGWDefaultButtonStrings, 2), "Cancel");
    EXPECT_NE(Item(kGWAlertStrings, kGWAlertErrorReport).find("^0"), std::string::npos);
    // The row is a node resource and not a dialog, so it is loaded by itself and has to contain
    // its checkbox.
    TQRCountedPtr<TGWLeafPart> row;
    TGWPartRegistry::LoadPart(kGWTypeNode, kGWSkipRowID, &row, false);
    ASSERT_TRUE(row);
    EXPECT_NE(row->FindPartByID(kGWSkipBoxID), nullptr);
    row->Detach();
    QRFreeUIImageCache();
    TGWPartRegistry::Reset();
}

// The curve editor: the editor and, inside it, the parts it looks for, with a plot of 200 x 200
// and the four tool radios; OK and Cancel are the standard pair.
TEST_F(DataFile, TheCurveDialogIsADialogoidWhoseEditorHoldsItsParts)
{
    TGWPartRegistry::Reset();
    RegisterFrameworkParts();
    TQRCountedPtr<TGWLeafPart> tree;
    TGWPartRegistry::LoadPart(kGWTypeDialog, kGWCurveDialogID, &tree, false);
    auto* dialog = dynamic_cast<TGWDialogoidPart*>(tree.Get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetLayer(), kGWLayerDialog);
    EXPECT_TRUE(dialog->UsesDefault());
    auto* editor = dynamic_cast<TGWCurveEditorPart*>(dialog->FindPartByID(kGWCurveEditorID)->GetLeafPart());
    ASSERT_NE(editor, nullptr);
    // Looks a part up through the editor and also demands that it lies inside the editor, so a
    // part of that id placed elsewhere in the dialog is reported. The check is not fatal, because
    // the lambda returns a value; callers get null for a missing part and test for it themselves.
    auto part = [&](TQRFourCC id) {
        IGWPart* found = editor->FindPartByID(id);
        EXPECT_TRUE(found && found->IsDescendantOf(editor)) << id;
        return found ? found->GetLeafPart() : nullptr;
    };
    auto* display = dynamic_cast<TGWCurveDisplayPart*>(part(kGWCurveDisplayID));
    ASSERT_NE(display, nullptr);
    // Called before the plot's size is read, so that the width and height belong to the part as it
    // was just loaded; no drawing has taken place in this test that could have prepared them.
    display->UpdateMetrics();
    EXPECT_EQ(display->GetPlotWidth(), 200);
    EXPECT_EQ(display->GetPlotHeight(), 200);
    auto* chooser = dynamic_cast<TGWCurveToolChooser*>(part(kGWCurveToolID));
    ASSERT_NE(chooser, nullptr);
    // Nothing has been clicked since the load, so the tool reported here is the one that the
    // resource itself turns on.
    EXPECT_EQ(chooser->GetTool(), kGWCurveToolMove) << "the first radio is on";
    // The radios are looked up through the chooser and not the editor, as they are the chooser's
    // own buttons. A radio that is missing and one of another class both give false.
    for (TQRFourCC id : {kGWCurveMoveRadioID, kGWCurveAddRadioID, kGWCurveDeleteRadioID, kGWCurveToggleRadioID}) {
        IGWPart* radio = chooser->FindPartByID(id);
        EXPECT_TRUE(radio && dynamic_cast<TGWRadioPart*>(radio->GetLeafPart())) << id;
    }
    EXPECT_NE(dynamic_cast<TGWCheckboxPart*>(part(kGWCurveSmoothID)), nullptr);
    // The dialog is closed before the image cache and the registry are emptied, so its parts are
    // finished with while both are still in place.
    dialog->CloseDialog();
    QRFreeUIImageCache();
    TGWPartRegistry::Reset();
}
