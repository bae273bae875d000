// Checkboxes and radios: image controls that show a box at their left edge, centred
// vertically, with a title beside it. A checkbox toggles on a click or the space bar; a radio,
// once on, stays on when clicked and turns off when a radio it listens to turns on (or through
// its cluster, GWRadioCluster.h).
#pragma once

#include "GWImageControlPart.h"
#include "QRString.h"

class TQREvent;

constexpr TQRFourCC kGWTagCheckbox = 'Chkb';
constexpr TQRFourCC kGWTagRadio = 'Rado';
constexpr const char* kGWCheckboxPartClassName = "TGWCheckboxPart";
constexpr const char* kGWRadioPartClassName = "TGWRadioPart";

// The box images of the data file.
constexpr int16 kGWCheckboxOffImage = 10000;
constexpr int16 kGWCheckboxOnImage = 10001;
constexpr int16 kGWRadioOffImage = 10002;
constexpr int16 kGWRadioOnImage = 10003;

// The framework's defaults: whether new checkboxes and new radios are keyboard targets. Both
// are true from the start.
bool GWNewCheckboxesAreTargets() noexcept;
void GWSetNewCheckboxesAreTargets(bool targets) noexcept;
bool GWNewRadiosAreTargets() noexcept;
void GWSetNewRadiosAreTargets(bool targets) noexcept;

// What both share: the images of the off and on states installed once, before the first
// drawing or placing; the box at the left; the title, whose width is measured when it is first
// drawn and then widens the clickable area.
class TGWTitledImageControlPart : public TGWImageControlPart {
public:
    ~TGWTitledImageControlPart() override;

    // No redraw; the clickable width stays the one first measured.
    void SetTitle(const TQRString& title) { fTitle.Assign(title); }
    const TQRString& GetTitle() const noexcept { return fTitle; }
    // 0 until the title was drawn.
    int32 GetTitleWidth() const noexcept { return fTitleWidth; }

    // At the part's left edge, centred vertically, the size of the current state's image.
    void GetImageBounds(TQRRect& out) override;
    // Once the title was drawn: the box and the title's width + 5; before: the part's bounds.
    bool HitTest(const TQRPoint& point) override;
    using TGWImageControlPart::HitTest;
    // The box (over the focus fill of a checkbox), then the title in scheme colour 23, or 21
    // when disabled.
    void Draw(TQRPort& port, const TQRRect& area) override;

protected:
    TGWTitledImageControlPart() = default;

    virtual void GetStateImageIDs(int16& off, int16& on) const = 0;
    // Drawn under the box; nothing here.
    virtual void DrawUnderBox(TQRPort& port, const TQRRect& box);
    // How far below the part's top the title's rect starts.
    virtual int32 GetTitleInset() const;
    // The ids changed: they are installed again when next needed.
    void ForgetImages() noexcept { fImagesInstalled = false; }
    void ReadTitle(TQRStream& stream);

    TQRHeapString fTitle;

private:
    // States 0, 2 and 3 show the off image, 1, 4 and 5 the on image, 6 the off one dimmed.
    void InstallImages();

    bool fImagesInstalled = false;
    int32 fTitleWidth = 0;
};

// Its listeners are linked in code: a checkbox reads and writes no 'AUMb', so the part editor
// offers none for it.
class TGWCheckboxPart : public TGWTitledImageControlPart {
public:
    TGWCheckboxPart();
    ~TGWCheckboxPart() override;

    static void New(TQRCountedPtr<TGWCheckboxPart>& out);
    static void Create(TQRCountedPtr<TGWCheckboxPart>& out) { New(out); }

    const char* GetClassName() const override;

    // The typed set with 'bool', redrawn.
    virtual void SetBoolValue(bool value, bool notify);
    // 'bool' keeps the cursor-over look (true gives 4 and false 2 from states 2 and 4; else
    // the byte 1 gives 1, anything else 0); other types as the image control.
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    using TGWImageControlPart::SetValue;

    // Space toggles with notify; every key then goes on.
    bool HandleKeyDown(TQREvent& event) override;
    // The focus fill changes.
    void TargetChanged(bool becameTarget) override;

    // 'Titl' alone; the image control's and the image part's tags stay with the leaf, kept
    // as they stood.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    // The leaf's fields and 'Titl'.
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagCheckbox; }

protected:
    void GetStateImageIDs(int16& off, int16& on) const override;
    // Scheme colour 16 while the checkbox is the keyboard target, else erased.
    void DrawUnderBox(TQRPort& port, const TQRRect& box) override;
    int32 GetTitleInset() const override;
};

class TGWRadioPart : public TGWTitledImageControlPart {
public:
    TGWRadioPart();
    ~TGWRadioPart() override;

    static void New(TQRCountedPtr<TGWRadioPart>& out);
    static void Create(TQRCountedPtr<TGWRadioPart>& out) { New(out); }

    const char* GetClassName() const override;

    // The typed set with 'bool', redrawn and notified.
    virtual void SetBoolValue(bool value);
    // 'bool' from states other than 0 and 1 gives 4 or 2; from 0 and 1, 1 or 0. Other types as
    // the image control.
    void SetValue(const void* value, TQRFourCC type, bool redraw, bool notify) override;
    using TGWImageControlPart::SetValue;

    // Message 15 {'in32', 1 or 4} from a radio it listens to turns an on radio off (enable
    // false); any other value leaves an on radio on (enable true). Answers false.
    bool HandleMessage(int32 type, IGWHandler* sender, void* data) override;

    int16 GetOffImageID() const noexcept { return fOffImage; }
    int16 GetOnImageID() const noexcept { return fOnImage; }

    // 'Titl', 'ImOn' and 'ImOf', the rest as the image control.
    void ReadTag(TQRFourCC tag, TQRStream& stream) override;
    void WriteBody(TQRStream& stream) override;
    TQRFourCC GetTag() const override { return kGWTagRadio; }

protected:
    void GetStateImageIDs(int16& off, int16& on) const override;

private:
    int16 fOffImage = kGWRadioOffImage;
    int16 fOnImage = kGWRadioOnImage;
};
