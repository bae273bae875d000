// The panels of parts whose one own attribute is a title: balloon, checkbox and radio button.
// Each adds a group holding one edit text for the title, and a command that exchanges it.
#pragma once

#include "GWBallonPart.h"
#include "GWCheckboxPart.h"
#include "GWEditTextPart.h"
#include "VLImagePEP.h"
#include "VLPropertyPanel.h"

constexpr int32 kVLCmdBalloonProperties = 23121;
constexpr int32 kVLCmdCheckboxProperties = 23111;
constexpr int32 kVLCmdRadioProperties = 23116;

// The title in the record; the part takes it through its own setter.
template <class Part, class BaseCommand>
class TVLTitlePropertyCommand : public BaseCommand {
public:
    using BaseCommand::BaseCommand;

    // What was typed until the first SwapValues, and the part's former title after it.
    TQRHeapString title;

protected:
    void SwapValues() override
    {
        // The base's values go first, then the title. For the balloon these are the node's values,
        // for the other two those of the plain property command.
        BaseCommand::SwapValues();
        Part& part = VLPanel::PartAs<Part>(this->GetPart(), QRSourcePath(__FILE__), __LINE__);
        VLPanel::Exchange(
            title, [&] { return TQRHeapString(part.GetTitle()); }, [&](const TQRString& t) { part.SetTitle(t); });
    }
};

// Traits: the part class, the panel and command it builds on, its group and control, its
// command number and the panel's class name.
template <class Traits>
class TVLTitlePEP : public Traits::BasePanel {
public:
    using TCommand = TVLTitlePropertyCommand<typename Traits::Part, typename Traits::BaseCommand>;

    const char* GetClassName() const override { return Traits::kClassName; }

    void LoadFromPart(TGWLeafPart& part) override
    {
        // The part is checked against the traits' class before the base panel fills its controls.
        auto& titled = VLPanel::PartAs<typename Traits::Part>(part, QRSourcePath(__FILE__), __LINE__);
        Traits::BasePanel::LoadFromPart(part);
        VLPanel::ShowText(fTitle.Get(), titled.GetTitle());
    }
    void MakePropertyCommand(TGWLeafPart& part, TGWCommandHandler* handler,
                             std::unique_ptr<TVLPropertyCommand>& command) override
    {
        VLPanel::PartAs<typename Traits::Part>(part, QRSourcePath(__FILE__), __LINE__);
        // TCommand derives from Traits::BaseCommand, so the base panel called below can fill its
        // share of the same object. A traits struct therefore has to name a BasePanel and a
        // BaseCommand that belong together.
        auto& made = VLPropertyCommandOf<TCommand>(command, Traits::kCommand, handler, part);
        VLPanel::TextOf(fTitle.Get(), made.title);
        Traits::BasePanel::MakePropertyCommand(part, handler, command);
    }

protected:
    // Has to run before loading or reading back, both of which use fTitle without testing it. The
    // base's groups are added first, so the title's group follows them.
    void AddGroups() override
    {
        Traits::BasePanel::AddGroups();
        // The base class depends on Traits, so AddPanel is found only through this->.
        TGWLeafPart& group = this->AddPanel(Traits::kGroup, Traits::kTitle);
        fTitle = VLPanel::Control<TGWEditTextPart>(group, Traits::kControl, QRSourcePath(__FILE__), __LINE__);
    }

private:
    TQRCountedPtr<TGWEditTextPart> fTitle;
};

// Builds on the node panel and the node command, so a balloon's title and its node values are
// edited and undone as one command.
struct TVLBalloonTraits {
    using Part = TGWBallonPart;
    using BasePanel = TVLNodePEP;
    using BaseCommand = TVLNodePropertyCommand;
    static constexpr const char* kClassName = "TVLBalloonPEP";
    static constexpr int16 kGroup = 133;
    static constexpr const char* kTitle = "Balloon";
    static constexpr TQRFourCC kControl = 'BTtl';
    static constexpr int32 kCommand = kVLCmdBalloonProperties;
};
struct TVLCheckboxTraits {
    using Part = TGWCheckboxPart;
    using BasePanel = TVLPartEditorPlugin;
    using BaseCommand = TVLPropertyCommand;
    static constexpr const char* kClassName = "TVLCheckboxPEP";
    static constexpr int16 kGroup = 129;
    static constexpr const char* kTitle = "Checkbox";
    static constexpr TQRFourCC kControl = 'CTtl';
    static constexpr int32 kCommand = kVLCmdCheckboxProperties;
};
// The control is looked up inside this struct's own group, so a plain 1 is enough as its ID and
// need not differ from the IDs used in other groups.
struct TVLRadioTraits {
    using Part = TGWRadioPart;
    using BasePanel = TVLPartEditorPlugin;
    using BaseCommand = TVLPropertyCommand;
    static constexpr const char* kClassName = "TVLRadioPEP";
    static constexpr int16 kGroup = 132;
    static constexpr const char* kTitle = "Radio Button";
    static constexpr TQRFourCC kControl = 1;
    static constexpr int32 kCommand = kVLCmdRadioProperties;
};

using TVLBalloonPEP = TVLTitlePEP<TVLBalloonTraits>;
using TVLCheckboxPEP = TVLTitlePEP<TVLCheckboxTraits>;
using TVLRadioPEP = TVLTitlePEP<TVLRadioTraits>;
