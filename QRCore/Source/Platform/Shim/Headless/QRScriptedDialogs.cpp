/*
 * Answers choosers from a queue filled in advance, so nothing waits for a user. Both entry points
 * take the front answer through Next, check that it suits the chooser that opened, and report a
 * mismatch to the owner as a failed run while the caller sees a cancel. A file chooser also calls
 * the request's callbacks, so one Run can use up several answers.
 */
#include "QRScriptedDialogs.h"

#include "QRHeadlessBackEnd.h"
#include "../QRShimState.h"

namespace QRShim {

namespace {

const char* KindName(TQRFileDialogKind kind)
{
    switch (kind) {
    case TQRFileDialogKind::kOpen: return "open";
    case TQRFileDialogKind::kSave: return "save";
    case TQRFileDialogKind::kFolder: return "folder";
    }
    return "";
}

} // namespace

void TQRScriptedDialogs::SetOptions(bool checked)
{
    fOptionsSet = true;
    fOptions = checked;
}

const TQRScriptedDialogs::TAnswer* TQRScriptedDialogs::Next(const std::string& chooser)
{
    // During unwinding a chooser is cancelled quietly: no answer is used and no further failure is
    // reported.
    if (QRShimState().unwinding)
        return nullptr;
    if (fAnswers.empty()) {
        fOwner.Fail("a " + chooser + " chooser opened with no answer queued");
        return nullptr;
    }
    // The copy keeps the returned pointer valid after the pop; the next call overwrites it.
    fCurrent = fAnswers.front();
    fAnswers.pop_front();
    return &fCurrent;
}

bool TQRScriptedDialogs::ChooseColor(uint8 rgb[3])
{
    const TAnswer* answer = Next("colour");
    // Cancel is tested before the kind, so a cancel answer fits any chooser.
    if (!answer || answer->cancel)
        return false;
    if (!answer->colour) {
        fOwner.Fail("a colour chooser got an answer for a file chooser");
        return false;
    }
    rgb[0] = uint8(answer->rgb >> 16);
    rgb[1] = uint8(answer->rgb >> 8);
    rgb[2] = uint8(answer->rgb);
    return true;
}

TQRFileDialogResult TQRScriptedDialogs::Run(const TQRFileDialogRequest& request)
{
    for (;;) {
        const TAnswer* next = Next(KindName(request.kind));
        if (!next || next->cancel)
            return {};
        // A copy, because fCurrent changes if a callback below leads to another chooser.
        TAnswer answer = *next;
        if (answer.colour || answer.kind != request.kind) {
            fOwner.Fail(std::string("a ") + KindName(request.kind) + " chooser got an answer for another chooser");
            return {};
        }
        TQRFileDialogResult result;
        result.chosen = true;
        result.path = answer.path;
        result.filterIndex = request.kind == TQRFileDialogKind::kFolder ? -1 : request.filterIndex;
        result.optionsChecked = fOptionsSet ? fOptions : request.options.checked;
        if (answer.filter >= 0) {
            // Filters count from 0: with two filters, 0 and 1 pass and 2 fails the run.
            if (size_t(answer.filter) >= request.filters.size()) {
                fOwner.Fail("the chooser has no filter " + std::to_string(answer.filter));
                return {};
            }
            result.filterIndex = answer.filter;
            if (request.typeChanged && answer.filter != request.filterIndex) {
                std::string extension = request.defaultExtension;
                std::string name = request.name;
                TQROptionsBox box = request.options;
                request.typeChanged(answer.filter, extension, name, box);
            }
        }
        // A refused name shows the chooser again, which takes the next answer.
        if (request.kind == TQRFileDialogKind::kSave && request.nameConfirmed && !request.nameConfirmed(result.path))
            continue;
        return result;
    }
}

} // namespace QRShim
