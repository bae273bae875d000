// One service behind GWShowAlert and its kin. The default shows the framework's alerts while a
// layer window and an application exist, else the text in the platform's message box; tests
// install a recorder.
#pragma once

#include "QRTypes.h"

#include <span>

class TQRException;
class TQRString;

// The framework's alert texts, 'STR#' 10005, entry by entry.
constexpr int16 kGWAlertStrings = 10005;
// ^0 the error text, ^1 and ^2 the code's high and low words in decimal.
constexpr int32 kGWAlertErrorReport = 1;
// ^0 the document.
constexpr int32 kGWAlertReactivate = 5;
// ^0 the error text, ^1 the command, ^2 the code in signed decimal.
constexpr int32 kGWAlertCommandFailed = 6;
// ^0 the document; the first button reverts.
constexpr int32 kGWAlertRevert = 7;
// Memory is running low, then very low.
constexpr int32 kGWAlertLowMemory = 9;
constexpr int32 kGWAlertVeryLowMemory = 10;
// ^0 the file; the answer 1 cancels.
constexpr int32 kGWAlertLockedFile = 13;
// ^0 the help file: missing, or failed to open.
constexpr int32 kGWAlertHelpMissing = 14;
constexpr int32 kGWAlertHelpFailed = 15;
// ^0 the registry name of a part class that nothing can create.
constexpr int32 kGWAlertUnknownPartClass = 17;

// Every alert answers the index of the button pressed, 0 for the first.
class TGWAlertService {
public:
    TGWAlertService() = default;
    TGWAlertService(const TGWAlertService&) = delete;
    TGWAlertService& operator=(const TGWAlertService&) = delete;
    virtual ~TGWAlertService();

    // The text.
    virtual int32 ShowAlert(const TQRString& text);
    // The list's entry with ^0 replaced by the text; the text alone without the entry.
    virtual int32 ListAlert(int16 listID, int32 index, const TQRString& text);
    // The entry with ^0, ^1 and ^2 replaced; without it the three texts joined by blanks.
    virtual int32 ErrorAlert(int16 listID, int32 index, const TQRString& text0, const TQRString& text1,
                             const TQRString& text2);
    // An alert of the kind with up to three buttons, in the order given.
    virtual int32 ListAlertButtons(int32 kind, int32 options, std::span<const TQRString* const> labels, int16 listID,
                                   int32 index, const TQRString& text0, const TQRString& text1,
                                   const TQRString& text2);
};

// The caller keeps ownership; null puts the message-box form back.
void GWSetAlertService(TGWAlertService* service) noexcept;
TGWAlertService& GWAlertService() noexcept;

int32 GWShowAlert(const TQRString& text);
int32 GWListAlert(int16 listID, int32 index, const TQRString& text);
int32 GWErrorAlert(int16 listID, int32 index, const TQRString& text0, const TQRString& text1, const TQRString& text2);
int32 GWListAlertButtons(int32 kind, int32 options, std::span<const TQRString* const> labels, int16 listID,
                         int32 index, const TQRString& text0, const TQRString& text1, const TQRString& text2);

// The error text of the exception's code, after "File: " path, CR, "Line: " line and two CRs
// when the exception names its source file: the first text of failure reports.
void GWErrorReportText(const TQRException& exception, TQRString& out);
