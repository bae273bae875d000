// What the text field tests share: the test window with the framework's classes, the data
// file's texts, the interface fonts, an application for the clipboard and menus, recorded
// alerts, and fields made and keyed in one line.
#pragma once

#include "GWAlertRecorder.h"
#include "GWApplication.h"
#include "GWEditTextPart.h"
#include "GWImageControlTestSupport.h"

#include "graphics/FontTestSupport.h"
#include "manifest/DataFileFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace GWTest {

// A key-down with modifiers by name.
struct TModifiedKey : TQREvent {
    TModifiedKey(int16 character, bool shift, bool control = false, bool alt = false)
    {
        number = kQREventKeyDown;
        charCode = character;
        modifiers[kQRModifierShift] = shift;
        modifiers[kQRModifierControl] = control;
        modifiers[kQRModifierOption] = alt;
    }
};

class TEditTextTest : public TControlWindowTest {
protected:
    void SetUp() override
    {
        TControlWindowTest::SetUp();
        fData = QROpenDataFile();
        fFonts = std::make_unique<TQRInterfaceFontScope>();
        fAlerts = std::make_unique<TGWAlertRecorder>();
    }
    void TearDown() override
    {
        fAlerts.reset();
        TControlWindowTest::TearDown();
        fApplication = nullptr;
        fData.reset();
        fFonts.reset();
    }

    // The application whose clipboard the fields use.
    void MakeApplication()
    {
        if (!fApplication)
            fApplication.Adopt(new TGWApplication);
    }

    TQRCountedPtr<TGWEditTextPart> Field(const TQRRect& bounds, int32 kind = kGWTextKindText,
                                         TGWNodePart* parent = nullptr)
    {
        auto field = Add<TGWEditTextPart>(parent ? *parent : *fWindow.Get(), bounds);
        if (kind != kGWTextKindText) {
            TGWTextInfo info;
            field->GetTextInfo(info);
            info.kind = kind;
            field->SetTextInfo(info);
        }
        return field;
    }
    void SetInfo(TGWEditTextPart& field, void (*change)(TGWTextInfo&))
    {
        TGWTextInfo info;
        field.GetTextInfo(info);
        change(info);
        field.SetTextInfo(info);
    }
    // Makes the field the target with its contents selected, as tabbing into it does, then
    // types each character of the text as its key.
    void Type(TGWEditTextPart& field, const std::string& text)
    {
        if (!field.IsCurrentTarget()) {
            SetCurrentTarget(&field);
            field.SelectAll(true);
        }
        for (char c : text) {
            TKeyEvent key{int16(uint8(c))};
            field.HandleKeyDown(key);
        }
    }
    bool Key(TGWEditTextPart& field, int16 key, bool shift = false, bool control = false, bool alt = false)
    {
        TModifiedKey event(key, shift, control, alt);
        return field.HandleKeyDown(event);
    }
    static std::string Text(const TGWEditTextPart& field) { return field.GetText().Buffer(); }
    // Start, caret and end.
    static std::vector<uint32> Selection(const TGWEditTextPart& field)
    {
        uint32 start = 0, caret = 0, end = 0;
        field.GetSelection(start, caret, end);
        return {start, caret, end};
    }
    size_t Beeps() { return fBackEnd->GetBeeps().size(); }
    // Records what the part sends until it is let go.
    TQRCountedPtr<TRecorder> Listen(TGWLeafPart& part)
    {
        TQRCountedPtr<TRecorder> listener;
        listener.Adopt(new TRecorder);
        part.AddListener(listener.Get());
        return listener;
    }

    std::unique_ptr<TQRResourceFile> fData;
    std::unique_ptr<TQRInterfaceFontScope> fFonts;
    std::unique_ptr<TGWAlertRecorder> fAlerts;
    TQRCountedPtr<TGWApplication> fApplication;
};

} // namespace GWTest
