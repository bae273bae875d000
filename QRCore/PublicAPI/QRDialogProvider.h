// What shows the file and folder choosers. The choosers' logic (filters, types, extensions)
// stays with their callers; a provider only asks the user. Desktop and headless back ends
// each install one. Texts and paths are in the native code page; a provider converts them
// at its own boundary.
#pragma once

#include "QRTypes.h"

#include <functional>
#include <string>
#include <vector>

enum class TQRFileDialogKind : uint8 { kOpen, kSave, kFolder };

struct TQRFileFilter {
    std::string display;
    // "*.rsr" and the like.
    std::vector<std::string> patterns;
};

// The "Options..." check box of the choosers.
struct TQROptionsBox {
    bool shown = true;
    bool enabled = true;
    bool checked = false;
};

struct TQRFileDialogRequest {
    TQRFileDialogKind kind = TQRFileDialogKind::kOpen;
    std::string title;
    // The folder to start in (ending with the separator) and the name to propose.
    std::string folder;
    std::string name;
    std::vector<TQRFileFilter> filters;
    // 0-based, into filters.
    int32 filterIndex = 0;
    std::string defaultExtension;
    TQROptionsBox options;
    // The user chose another filter: the caller answers the new default extension, rewrites
    // the proposed name and sets the box. May be empty.
    std::function<void(int32 filterIndex, std::string& defaultExtension, std::string& name, TQROptionsBox& box)>
        typeChanged;
    // Save: the user confirmed a name; false shows the chooser again. May be empty.
    std::function<bool(const std::string& name)> nameConfirmed;
};

struct TQRFileDialogResult {
    bool chosen = false;
    std::string path;
    // 0-based into the request's filters; -1 when the provider cannot tell.
    int32 filterIndex = -1;
    bool optionsChecked = false;
};

class TQRDialogProvider {
public:
    TQRDialogProvider() = default;
    TQRDialogProvider(const TQRDialogProvider&) = delete;
    TQRDialogProvider& operator=(const TQRDialogProvider&) = delete;
    virtual ~TQRDialogProvider();

    // Runs modally; a cancel answers chosen false.
    virtual TQRFileDialogResult Run(const TQRFileDialogRequest& request) = 0;
};

// The caller keeps ownership; null removes the provider.
void QRSetDialogProvider(TQRDialogProvider* provider) noexcept;
// Null when none is installed: every chooser then answers as cancelled.
TQRDialogProvider* QRGetDialogProvider() noexcept;
