/*
 * Shows alerts through a replaceable service object and builds the text of an error report. The
 * free GW functions pass each call to the object gService points at, and the methods of
 * TGWAlertService then choose between the framework's alert and the platform's message box. That
 * choice is made anew at each call, so the same call suits start-up, normal running and tear-down.
 */
#include "GWAlertService.h"

#include "GWAlert.h"
#include "QRException.h"
#include "QRResourceChain.h"
#include "QRString.h"
#include "QRSystemServices.h"

#include <cstring>

namespace {

// No 'STR#' has id 0, so the message box shows the texts themselves.
constexpr int16 kNoList = 0;

TGWAlertService gMessageBoxAlerts;
// Points at the built-in service from the start and is never null: GWSetAlertService turns null
// into that service, so the callers below use it unchecked.
TGWAlertService* gService = &gMessageBoxAlerts;

} // namespace

TGWAlertService::~TGWAlertService() = default;

// While the framework's windoids exist its own alerts show; before (and after) them, the
// platform's message box.
int32 TGWAlertService::ShowAlert(const TQRString& text)
{
    if (GWCanRunFrameworkAlerts())
        return GWRunShowAlert(text);
    return QRAlertFromStringList(kNoList, 0, text, QREmptyString, QREmptyString);
}

int32 TGWAlertService::ListAlert(int16 listID, int32 index, const TQRString& text)
{
    if (GWCanRunFrameworkAlerts())
        return GWRunListAlert(listID, index, text);
    return QRAlertFromStringList(listID, index, text, QREmptyString, QREmptyString);
}

int32 TGWAlertService::ErrorAlert(int16 listID, int32 index, const TQRString& text0, const TQRString& text1,
                                  const TQRString& text2)
{
    if (GWCanRunFrameworkAlerts())
        return GWRunErrorAlert(listID, index, text0, text1, text2);
    return QRAlertFromStringList(listID, index, text0, text1, text2);
}

// The options are the severity. The message box has buttons of its own.
int32 TGWAlertService::ListAlertButtons(int32 kind, int32 options, std::span<const TQRString* const> labels,
                                        int16 listID, int32 index, const TQRString& text0, const TQRString& text1,
                                        const TQRString& text2)
{
    if (GWCanRunFrameworkAlerts()) {
        // These point at the caller's three strings and are good only until this call returns.
        const TQRString* const parameters[] = {&text0, &text1, &text2};
        return GWListAlertButtonsOf(kind, options, labels, listID, index, parameters);
    }
    return QRAlertFromStringList(listID, index, text0, text1, text2);
}

// Keeps the bare pointer and takes no ownership, so a service must be replaced, or reset with
// null, before it is destroyed.
void GWSetAlertService(TGWAlertService* service) noexcept
{
    gService = service ? service : &gMessageBoxAlerts;
}

TGWAlertService& GWAlertService() noexcept
{
    return *gService;
}

int32 GWShowAlert(const TQRString& text)
{
    return gService->ShowAlert(text);
}

int32 GWListAlert(int16 listID, int32 index, const TQRString& text)
{
    return gService->ListAlert(listID, index, text);
}

int32 GWErrorAlert(int16 listID, int32 index, const TQRString& text0, const TQRString& text1, const TQRString& text2)
{
    return gService->ErrorAlert(listID, index, text0, text1, text2);
}

int32 GWListAlertButtons(int32 kind, int32 options, std::span<const TQRString* const> labels, int16 listID,
                         int32 index, const TQRString& text0, const TQRString& text1, const TQRString& text2)
{
    return gService->ListAlertButtons(kind, options, labels, listID, index, text0, text1, text2);
}

void GWErrorReportText(const TQRException& exception, TQRString& out)
{
    out.AssignCString("");
    // With a null or empty file name the line number is left out too, and only the error text
    // remains.
    if (const char* file = exception.GetFile(); file && *file) {
        TQRString15 line;
        line.AssignNumber(exception.GetLine());
        out.AssignCString("File: ");
        out.AppendBytes(file, int32(std::strlen(file)));
        // The length must match the literal: one carriage return and six characters make 7.
        out.AppendBytes("\rLine: ", 7);
        out.Append(line);
        out.AppendBytes("\r\r", 2);
    }
    TQRString255 errorText;
    QRErrorText(exception.GetCode(), errorText);
    out.Append(errorText);
}
