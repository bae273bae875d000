// The open and save choosers and the folder chooser. A file-type list drives them: one filter
// per type with its extensions (the open chooser puts an entry for every readable type first),
// the chosen type goes back to the caller and the default extension follows the chosen type.
// The "Options..." box is remembered between uses and lets the caller show options of its
// own. What shows the chooser is the installed dialog provider.
#pragma once

#include "QRFileTypeList.h"
#include "QRString.h"
#include "QRTypes.h"

#include <string>

class TQRFileBase;

// 'STR#' lists: the open chooser's entry for every readable type, and the save chooser's
// warning about a name without a proper extension.
constexpr int16 kQROpenDialogStrings = 6000;
constexpr int32 kQRAllReadableFilesItem = 2;
constexpr int16 kQRSaveAlertStrings = 12000;
constexpr int32 kQRNoExtensionAlertItem = 2;

// Options callback codes and answers.
constexpr int32 kQROptionsAccept = 1;
constexpr int32 kQROptionsTypeChanged = 2;
constexpr int32 kQROptionsAccepted = 2;
constexpr int32 kQROptionsBoxEnabled = 0;
constexpr int32 kQROptionsBoxDisabled = 1;

// Code 1 after the chooser closed with the box checked: answer 2 to accept the choice. Code 2
// when the chosen type changes: 0 shows and enables the box, 1 shows it disabled, anything
// else leaves it.
using TQRFileDialogOptionsProc = int32 (*)(int32 code, TQRFileTypeList* list, TQRFourCC type, void* userData);
// In the save chooser when a name is confirmed: codes 1, 2 and 3.
using TQRFileDialogConfirmProc = bool (*)(int32 code, const TQRString& name, void* data);

// True when a file was chosen: the file object takes its path and the type the chosen type.
// A cancel leaves both as they were.
bool QROpenFileDialog(const TQRString& title, TQRFileBase* file, TQRFileTypeList* list, TQRFourCC& type,
                      TQRFileDialogOptionsProc options, void* userData);
// The initial name comes from the file object. The prompt has no place in the chooser.
bool QRSaveFileDialog(const TQRString& title, const TQRString& prompt, TQRFileBase* file, TQRFileTypeList* list,
                      TQRFourCC& type, TQRFileDialogOptionsProc options, void* userData,
                      TQRFileDialogConfirmProc confirm, void* confirmData);
// The open chooser, then on success the types that fit the chosen file go into matching.
bool QROpenFileDialogMatching(const TQRString& title, TQRFileBase* file, TQRFileTypeList* list, TQRFourCC& type,
                              TQRFileTypeList& matching, TQRFileDialogOptionsProc options, void* userData);
bool QRRunFileDialog(bool open, const TQRString& title, TQRFileBase* file, TQRFileTypeList* list, TQRFourCC& type,
                     TQRFileDialogOptionsProc options, void* userData, TQRFileDialogConfirmProc confirm,
                     void* confirmData);
// True when a folder was chosen; the path ends with the separator. The folder is proposed
// again next time.
bool QRBrowseForFolder(const TQRString& title, TQRString& path);

// The path with '.' and the extension appended when its name has none (native text); as a
// save chooser completes a name typed without one.
std::string QRAppendDefaultExtension(const std::string& path, const std::string& extension);
// Back to the state at start: both boxes checked, no folder remembered.
void QRResetFileDialogs() noexcept;
