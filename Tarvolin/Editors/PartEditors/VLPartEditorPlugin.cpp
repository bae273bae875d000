/*
 * Keeps the list of part classes that can be created in the editor, each with a display name and a
 * size and position for new parts, and finds them by class name or alias. A descriptor enters the
 * shared list in its constructor and leaves it in its destructor. VLBuildPluginDescriptors has to
 * run before a lookup can find the standard classes. NewPart makes a part in virtual steps, which
 * the plug-in classes override to give it a title, text, colour or range.
 */
#include "VLPartEditorPlugin.h"

#include "GWBallonPart.h"
#include "GWBaseWindow.h"
#include "GWCheckboxPart.h"
#include "GWCircularSliderPart.h"
#include "GWColorPart.h"
#include "GWDialPart.h"
#include "GWDialogoidPart.h"
#include "GWEditTextPart.h"
#include "GWHierarchicalListPart.h"
#include "GWImageControlPart.h"
#include "GWImagePart.h"
#include "GWLinePart.h"
#include "GWLinearSliderPart.h"
#include "GWListPart.h"
#include "GWNodePart.h"
#include "GWNodeReferencePart.h"
#include "GWRadioCluster.h"
#include "GWRectPart.h"
#include "GWScrollPart.h"
#include "GWScrollbarPart.h"
#include "GWSplitBarPart.h"
#include "GWStackingPart.h"
#include "GWStaticTextPart.h"
#include "GWTextButtonPart.h"
#include "GWTextPopupPart.h"
#include "GWTypedValue.h"
#include "GWWindoidPart.h"
#include "QRException.h"
#include "QRStream.h"
#include "VLPropertyPanel.h"

#include <cstring>
#include <vector>

namespace {

// The descriptor is not owned here. It belongs to the list, so aliases have to go before the
// descriptors they point to.
struct TAlias {
    TQRString255 name;
    TVLPluginDescriptor* descriptor = nullptr;
};

// A static inside the function exists from the first call on, so a descriptor can register itself
// at any time, whatever the order in which globals are set up.
TQRArray<TVLPluginDescriptor*>& Descriptors() noexcept
{
    static TQRArray<TVLPluginDescriptor*> list;
    return list;
}

std::vector<TAlias>& Aliases() noexcept
{
    static std::vector<TAlias> aliases;
    return aliases;
}

// Set when a build starts. VLDestroyPluginDescriptors leaves it set, so a new build needs
// VLResetPluginDescriptors first.
bool gBuilt = false;

// Plug-ins whose parts show a title: the new part's, and the part text.
template <class T>
class TTitledPlugin final : public TVLPluginDescriptorOf<T> {
public:
    TTitledPlugin(const char* className, const char* displayName, const TQRPoint& size, const char* title,
                  const TQRPoint& position = {10, 10})
        : TVLPluginDescriptorOf<T>(className, displayName, size, position), fTitle(title)
    {
    }
    void GetPartText(TGWLeafPart& part, TQRString& out) override
    {
        // Emptied first, so a part of another class gives an empty text and not what the caller's
        // string held before.
        out.SetLength(0);
        if (auto* titled = dynamic_cast<T*>(&part))
            out.Assign(titled->GetTitle());
    }

protected:
    // The cast is unchecked: NewPart calls this on the part that CreatePart has just made, which
    // therefore has to be a T.
    void SetUpNewPart(TGWLeafPart& part) override { static_cast<T&>(part).SetTitle(fTitle); }

private:
    TQRString255 fTitle;
};

// Plug-ins whose parts hold a text as their 'str ' value.
template <class T>
class TTextPlugin final : public TVLPluginDescriptorOf<T> {
public:
    TTextPlugin(const char* className, const char* displayName, const TQRPoint& size, const char* text)
        : TVLPluginDescriptorOf<T>(className, displayName, size), fText(text)
    {
    }
    void GetPartText(TGWLeafPart& part, TQRString& out) override
    {
        out.SetLength(0);
        if (dynamic_cast<T*>(&part))
            part.GetValue(&out, kGWTypeString);
    }

protected:
    // The text goes in under the same type tag with which GetPartText asks for it, so a new part
    // reports this text at once.
    void SetUpNewPart(TGWLeafPart& part) override { part.SetValue(&fText, kGWTypeString, true, false); }

private:
    TQRString255 fText;
};

class TColorPlugin final : public TVLPluginDescriptorOf<TGWColorPart> {
public:
    TColorPlugin() : TVLPluginDescriptorOf(kGWColorPartClassName, "Color Part", {30, 30}) {}

protected:
    void SetUpNewPart(TGWLeafPart& part) override
    {
        // Full red: 65535 is the most a 16-bit channel can hold.
        static_cast<TGWColorPart&>(part).SetColorValue({65535, 0, 0});
    }
};

// A new circular slider has three thumbs, all at the top of the half circle it spans.
class TCircularSliderPlugin final : public TVLPluginDescriptorOf<TGWCircularSliderPart> {
public:
    TCircularSliderPlugin()
        : TVLPluginDescriptorOf(kGWCircularSliderPartClassName, "Slider (Circular)", {80, 30})
    {
    }

protected:
    void SetUpNewPart(TGWLeafPart& part) override
    {
        auto& slider = static_cast<TGWCircularSliderPart&>(part);
        slider.SetThumbCount(3);
        // The bounds are minus and plus half pi, in radians, which makes the half circle.
        slider.SetRange(-1.5707964f, 1.5707964f, true);
    }
};

// Windows and dialogs: a new one is as the class makes it, and its text is its title.
template <class T>
class TWindowPlugin final : public TVLPluginDescriptorOf<T> {
public:
    TWindowPlugin(const char* className, const char* displayName)
        : TVLPluginDescriptorOf<T>(className, displayName, {0, 0})
    {
    }
    void GetPartText(TGWLeafPart& part, TQRString& out) override
    {
        out.SetLength(0);
        // The title is taken through the common window class, so the text does not depend on which
        // T the plug-in was built for.
        if (auto* window = dynamic_cast<TGWBaseWindow*>(&part))
            window->CopyTitle(out);
    }

protected:
    // Does nothing, so NewPart's id is not applied and the size {0, 0} given to the constructor
    // never reaches the part.
    void PlaceNewPart(TGWLeafPart&, TQRFourCC) override {}
};

// The pointer from new is not kept, because the constructor has already put the object into the
// list. When the list cannot take it, the constructor throws kQRErrNoMemory, the language frees
// the object's memory, and the build goes on with the next class. Errors with another code reach
// the caller.
template <class D, class... A>
void Build(A&&... arguments)
{
    // A plug-in that cannot be allocated is left out of the list.
    try {
        new D(std::forward<A>(arguments)...);
    } catch (const TQRException& e) {
        if (e.GetCode() != kQRErrNoMemory)
            throw;
    }
}

template <class T>
void BuildPlain(const char* className, const char* displayName, const TQRPoint& size)
{
    Build<TVLPluginDescriptorOf<T>>(className, displayName, size);
}

// Searches in the order of registration, so of two descriptors with the same class name the
// earlier one is found. The comparison is exact, including case, and className must not be null.
TVLPluginDescriptor* FindByClassName(const char* className) noexcept
{
    const TQRArray<TVLPluginDescriptor*>& list = Descriptors();
    for (uint32 i = 0; i < list.GetCount(); ++i) {
        if (list[i] && std::strcmp(list[i]->GetClassName().Buffer(), className) == 0)
            return list[i];
    }
    return nullptr;
}

} // namespace

// ---- The descriptor --------------------------------------------------------------------------

TVLPluginDescriptor::TVLPluginDescriptor() : TVLPluginDescriptor(kGWLeafPartClassName, "Leaf Part", {20, 20}) {}

TVLPluginDescriptor::TVLPluginDescriptor(const char* className, const char* displayName, const TQRPoint& size,
                                         const TQRPoint& position)
    : fClassName(className), fDisplayName(displayName), fPosition(position), fSize(size)
{
    // Drops the first byte of the class name: "TGWListPart" becomes "GWListPart". The name
    // therefore needs at least one byte.
    fShortClassName.AssignBytes(fClassName.Buffer() + 1, fClassName.GetByteLength() - 1);
    TQRArray<TVLPluginDescriptor*>& list = Descriptors();
    list.SetGrowth(32);
    // Registration is the last step, so a failure here leaves no entry for an object that was
    // never finished.
    if (!list.Append(this))
        QR_THROW(kQRErrNoMemory);
}

// Takes the object's own entry out, so the list holds no pointer to a deleted descriptor. The
// constructor adds one entry, so the search can stop at the first match.
TVLPluginDescriptor::~TVLPluginDescriptor()
{
    TQRArray<TVLPluginDescriptor*>& list = Descriptors();
    for (uint32 i = 0; i < list.GetCount(); ++i) {
        if (list[i] == this) {
            list.RemoveRange(i, 1);
            break;
        }
    }
}

int32 TVLPluginDescriptor::GetWrittenSize(TGWLeafPart& part)
{
    // The part is really written, but to a stream that counts, so the size follows whatever
    // WritePart puts out and needs no separate calculation.
    TQRCountingStream counter;
    TGWPartRegistry::WritePart(counter, part);
    return counter.GetCount();
}

int32 TVLPluginDescriptor::GetInstanceSize()
{
    return int32(sizeof(TGWLeafPart));
}

void TVLPluginDescriptor::GetPartText(TGWLeafPart&, TQRString& out)
{
    out.SetLength(0);
}

// The order matters to overrides: SetUpNewPart gets a part that has been through PlaceNewPart, so
// a title or range is set on a part already in place. The out pointer is required, and CreatePart
// has to fill it.
void TVLPluginDescriptor::NewPart(TQRFourCC id, TQRCountedPtr<TGWLeafPart>* out)
{
    QR_CHECK(out);
    CreatePart(*out);
    QR_CHECK(*out);
    PlaceNewPart(*out->Get(), id);
    SetUpNewPart(*out->Get());
}

void TVLPluginDescriptor::NewPanel(TQRFourCC id, TQRCountedPtr<TVLPartEditorPlugin>& out)
{
    // Built in a local pointer and handed over once its id is set, so an exception on the way
    // leaves the caller's pointer as it was. A class without a panel maker of its own gets the
    // plain base panel.
    TQRCountedPtr<TVLPartEditorPlugin> panel;
    if (TVLPanelMaker make = VLFindPanelMaker(GetClassName().Buffer()))
        make(panel);
    else
        TVLPartEditorPlugin::New(panel);
    panel->SetID(id);
    out = panel;
}

void TVLPluginDescriptor::CreatePart(TQRCountedPtr<TGWLeafPart>& out)
{
    TGWLeafPart::Create(out);
}

void TVLPluginDescriptor::PlaceNewPart(TGWLeafPart& part, TQRFourCC id)
{
    part.SetID(id);
    part.MoveTo(fPosition, true, false);
    part.SetSize(fSize, true, false);
}

void TVLPluginDescriptor::SetUpNewPart(TGWLeafPart&) {}

// ---- The registry ------------------------------------------------------------------------------

void VLBuildPluginDescriptors()
{
    if (gBuilt)
        return;
    // Set before the work and not after it: if a build ends in an exception, a second call does
    // not register the first classes again.
    gBuilt = true;
    Build<TVLPluginDescriptor>();
    Build<TTitledPlugin<TGWBallonPart>>(kGWBallonPartClassName, "Balloon", TQRPoint{90, 60}, "Balloon");
    Build<TTitledPlugin<TGWCheckboxPart>>(kGWCheckboxPartClassName, "Checkbox", TQRPoint{75, 16}, "Checkbox",
                                          TQRPoint{10, 14});
    Build<TColorPlugin>();
    BuildPlain<TGWHierarchicalListPart>(kGWHierarchicalListPartClassName, "Hierarchical List", {90, 60});
    BuildPlain<TGWDialPart>(kGWDialPartClassName, "Dial", {40, 40});
    Build<TWindowPlugin<TGWDialogoidPart>>(kGWDialogoidPartClassName, "Dialog");
    Build<TTextPlugin<TGWEditTextPart>>(kGWEditTextPartClassName, "Edit Text", TQRPoint{60, 20}, "Edit Text");
    BuildPlain<TGWImageControlPart>(kGWImageControlPartClassName, "Image Control", {50, 50});
    BuildPlain<TGWImagePart>(kGWImagePartClassName, "Image", {50, 50});
    BuildPlain<TGWLinePart>(kGWLinePartClassName, "Line", {100, 4});
    BuildPlain<TGWListPart>(kGWListPartClassName, "List", {100, 16});
    BuildPlain<TGWNodePart>(kGWNodePartClassName, "Node Part", {50, 50});
    BuildPlain<TGWNodeReferencePart>(kGWNodeReferencePartClassName, "Node Reference", {50, 50});
    Build<TTitledPlugin<TGWRadioPart>>(kGWRadioPartClassName, "Radio Button", TQRPoint{100, 16}, "Radio");
    BuildPlain<TGWRadioCluster>(kGWRadioClusterClassName, "Radio Button Cluster", {50, 50});
    BuildPlain<TGWRectPart>(kGWRectPartClassName, "Rect", {50, 50});
    BuildPlain<TGWScrollbarPart>(kGWScrollbarPartClassName, "Scrollbar", {100, 16});
    BuildPlain<TGWScrollPart>(kGWScrollPartClassName, "Scroll Part", {100, 200});
    BuildPlain<TGWLinearSliderPart>(kGWLinearSliderPartClassName, "Slider (linear)", {140, 35});
    BuildPlain<TGWDialogButtonPart>(kGWDialogButtonPartClassName, "Dialog Button", {100, 16});
    Build<TCircularSliderPlugin>();
    BuildPlain<TGWSplitBarPart>(kGWSplitBarPartClassName, "Split Bar", {3, 200});
    Build<TTextPlugin<TGWStaticTextPart>>(kGWStaticTextPartClassName, "Static Text", TQRPoint{80, 16},
                                          "Static Text");
    Build<TTitledPlugin<TGWTextButtonPart>>(kGWTextButtonPartClassName, "Text Button", TQRPoint{50, 20}, "Button");
    Build<TTitledPlugin<TGWTextPopupPart>>(kGWTextPopupPartClassName, "Text Popup", TQRPoint{70, 20}, "Popup");
    BuildPlain<TGWStackingPart>(kGWStackingPartClassName, "Stacking Part", {50, 50});
    Build<TWindowPlugin<TGWWindoidPart>>(kGWWindoidPartClassName, "Window");
    // The aliases come last because their descriptors are looked up in the list just built. If one
    // was left out for lack of memory, its alias holds null, and a search by that alias gives null
    // as well.
    VLAddPluginAlias("TGWWindow", FindByClassName(kGWWindoidPartClassName));
    VLAddPluginAlias("TGWDialog", FindByClassName(kGWDialogoidPartClassName));
}

void VLDestroyPluginDescriptors() noexcept
{
    // Aliases go first, while the descriptors they point to still exist. The swap with an empty
    // vector also gives up the storage, which clear alone need not do.
    std::vector<TAlias>().swap(Aliases());
    TQRArray<TVLPluginDescriptor*>& list = Descriptors();
    // Each delete removes its own entry through the destructor, so the next descriptor moves to
    // index 0 and the loop comes to an end. An index that counted up would skip every second one.
    while (list.GetCount() > 0)
        delete list[0];
    list.Clear();
}

void VLResetPluginDescriptors() noexcept
{
    VLDestroyPluginDescriptors();
    gBuilt = false;
}

// This is the live list and not a copy: later registrations show up in it, and pointers taken from
// it are no longer valid after VLDestroyPluginDescriptors.
const TQRArray<TVLPluginDescriptor*>& VLGetPluginDescriptors() noexcept
{
    return Descriptors();
}

uint32 VLCountPluginAliases() noexcept
{
    return uint32(Aliases().size());
}

// The first entry for a name wins. Adding the name again changes nothing, even with another
// descriptor.
void VLAddPluginAlias(const char* name, TVLPluginDescriptor* descriptor)
{
    std::vector<TAlias>& aliases = Aliases();
    for (const TAlias& alias : aliases) {
        if (std::strcmp(alias.name.Buffer(), name) == 0)
            return;
    }
    aliases.push_back({TQRString255(name), descriptor});
}

// Class names go before aliases, so an alias that equals a registered class name has no effect. An
// unknown name gives null, which callers have to expect.
TVLPluginDescriptor* VLFindPluginDescriptor(const char* name) noexcept
{
    if (TVLPluginDescriptor* found = FindByClassName(name))
        return found;
    for (const TAlias& alias : Aliases()) {
        if (std::strcmp(alias.name.Buffer(), name) == 0)
            return alias.descriptor;
    }
    return nullptr;
}

TVLPluginDescriptor* VLFindPluginDescriptor(const TQRString& name) noexcept
{
    return VLFindPluginDescriptor(name.Buffer());
}
