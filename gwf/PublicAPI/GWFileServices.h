// What the application's file and window services decide on their own, apart from the windows
// and dialogs they drive: the default file type of each command, the choice among the types
// that fit a file, the options hook of the file dialogs, the interface fonts, and where the
// corner windoid goes.
#pragma once

#include "QRCountedPtr.h"
#include "QRFile.h"
#include "QRRect.h"

#include <functional>
#include <vector>

class TQRFileTypeList;

// The default file type of each command number; '****' for one that has none.
class TGWDefaultFileTypes {
public:
    TQRFourCC Get(int32 command) const noexcept;
    // Replaces the command's type, or adds it.
    void Set(int32 command, TQRFourCC type);

private:
    struct TPair {
        int32 command;
        TQRFourCC type;
    };
    std::vector<TPair> fPairs;
};

// What the choice dialog answers: an entry index, or one of these.
constexpr int32 kGWChoiceCancelled = -1;
// The dialog or its popup is not there.
constexpr int32 kGWChoiceUnavailable = -2;
using TGWTypeChooser = std::function<int32(const TQRFileTypeList& types)>;

// The type to take among the list's entries: none for no list or an empty one; the only
// entry's without asking; otherwise the entry the chooser picks, or the first when it cannot
// ask. A cancelled choice, or an index outside the list, answers false. out is '****' unless
// the answer is true.
bool GWChooseFileType(const TQRFileTypeList* types, const TGWTypeChooser& choose, TQRFourCC& out);

// The framework's options hook of the file dialogs: code 1 answers 2 and, before the final
// call, asks for one (wantFinal); every other code answers 1.
int32 GWFileDialogHook(int32 code, bool final, bool& wantFinal) noexcept;

// The interface font files beside the executable: index 0 the regular face, 1 the italic one;
// false for any other index. Whether the file exists is not asked.
bool GWGetInterfaceFontFile(int32 index, TQRCountedPtr<TQRFileBase>& out);
// The file's fonts go into the font list; the first becomes standard font set index (0 the
// regular set, 1 the italic set). A file that does not load adds nothing; false then.
bool GWRegisterInterfaceFont(const TQRFileBase& file, int32 index);

// The corner windoid's bounds: moved so that its lower right corner lies 10 pixels left of and
// 55 pixels above the desktop's.
TQRRect GWCornerWindowBounds(const TQRRect& desktop, const TQRRect& bounds) noexcept;

// The screen size that window arrangement compares with: the old and the new screen
// rectangles of a change. When the width stays, the width kept is one more, so that the next
// change of the same width still counts as one.
class TGWScreenSize {
public:
    void Set(int32 width, int32 height) noexcept
    {
        fWidth = width;
        fHeight = height;
    }
    void Change(int32 width, int32 height, TQRRect& oldRect, TQRRect& newRect) noexcept;
    int32 GetWidth() const noexcept { return fWidth; }
    int32 GetHeight() const noexcept { return fHeight; }

private:
    int32 fWidth = 0;
    int32 fHeight = 0;
};
