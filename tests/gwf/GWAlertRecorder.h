// Stands in for the framework's alerts: records every alert and answers from a script (0, the
// first button, when the script is empty). Installed for its scope.
#pragma once

#include "GWAlertService.h"
#include "QRString.h"

#include <deque>
#include <string>
#include <vector>

// Turns each alert call into a TAlert record and an immediate return value, so no override waits
// for input. The overrides pack their arguments through Make and pass the result to Record, which
// appends it to alerts and takes the next entry of answers. A test therefore fills answers before
// running the code that raises alerts, and reads alerts afterwards.
class TGWAlertRecorder final : public TGWAlertService {
public:
    enum class TKind { kShow, kList, kError, kButtons };

    struct TAlert {
        TKind kind = TKind::kShow;
        int16 listID = 0;
        int32 index = 0;
        // One entry for kShow and kList, three for kError and kButtons, held as copies that
        // outlive the caller's strings.
        std::vector<std::string> texts;
        // For kButtons: the alert kind, the options and the labels.
        int32 alertKind = 0;
        int32 options = 0;
        std::vector<std::string> labels;
    };

    TGWAlertRecorder() { GWSetAlertService(this); }
    // Passes null, not an earlier service, so a recorder ending inside another's scope does not
    // reinstate the outer one.
    ~TGWAlertRecorder() override { GWSetAlertService(nullptr); }

    int32 ShowAlert(const TQRString& text) override { return Record(Make(TKind::kShow, 0, 0, {text.Buffer()})); }
    int32 ListAlert(int16 listID, int32 index, const TQRString& text) override
    {
        return Record(Make(TKind::kList, listID, index, {text.Buffer()}));
    }
    int32 ErrorAlert(int16 listID, int32 index, const TQRString& text0, const TQRString& text1,
                     const TQRString& text2) override
    {
        return Record(Make(TKind::kError, listID, index, {text0.Buffer(), text1.Buffer(), text2.Buffer()}));
    }
    int32 ListAlertButtons(int32 kind, int32 options, std::span<const TQRString* const> labels, int16 listID,
                           int32 index, const TQRString& text0, const TQRString& text1,
                           const TQRString& text2) override
    {
        TAlert alert = Make(TKind::kButtons, listID, index, {text0.Buffer(), text1.Buffer(), text2.Buffer()});
        alert.alertKind = kind;
        alert.options = options;
        // A null label becomes an empty string, which keeps labels[i] matched to the caller's i-th
        // entry.
        for (const TQRString* label : labels)
            alert.labels.push_back(label ? label->Buffer() : "");
        return Record(std::move(alert));
    }

    // The answers of the next alerts, in order.
    std::deque<int32> answers;
    std::vector<TAlert> alerts;

private:
    static TAlert Make(TKind kind, int16 listID, int32 index, std::vector<std::string> texts)
    {
        TAlert alert;
        alert.kind = kind;
        alert.listID = listID;
        alert.index = index;
        alert.texts = std::move(texts);
        return alert;
    }
    int32 Record(TAlert alert)
    {
        alerts.push_back(std::move(alert));
        // With answers {2, 1}, three alerts return 2, 1 and then 0, and all three are recorded.
        if (answers.empty())
            return 0;
        int32 answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
