// Plug-ins of the visual part editor: one descriptor per framework part class, naming the class,
// making new parts of it for the palette and the new-part menu, describing a part in one line
// and making the property panel that edits it. The registry keeps them in one list, whose
// order is that of the new-part menu and of the palette's default contents, and finds them by
// part class name.
#pragma once

#include "GWLeafPart.h"
#include "GWPartRegistry.h"
#include "QRArray.h"
#include "QRString.h"

class TVLPartEditorPlugin;

// Not reference counted: the registry owns every descriptor. Making one appends it to the
// list; destroying it takes it out again.
class TVLPluginDescriptor {
public:
    // The base plug-in: leaf parts, 20 x 20 at (10, 10).
    TVLPluginDescriptor();
    TVLPluginDescriptor(const TVLPluginDescriptor&) = delete;
    TVLPluginDescriptor& operator=(const TVLPluginDescriptor&) = delete;
    virtual ~TVLPluginDescriptor();

    // The bytes the part stream writes for the part.
    virtual int32 GetWrittenSize(TGWLeafPart& part);
    virtual int32 GetInstanceSize();
    // The name the part's GetClassName answers ("TGWLeafPart"), without its first character,
    // and the name the user sees.
    const TQRString255& GetClassName() const noexcept { return fClassName; }
    const TQRString255& GetShortClassName() const noexcept { return fShortClassName; }
    const TQRString255& GetDisplayName() const noexcept { return fDisplayName; }
    // One line about the part for the hierarchy; empty here.
    virtual void GetPartText(TGWLeafPart& part, TQRString& out);
    // A new part of the class with the id, placed and sized, into the holder. A null holder, or
    // a class that makes nothing: 0x80010005.
    virtual void NewPart(TQRFourCC id, TQRCountedPtr<TGWLeafPart>* out);
    // The property panel of the class with the id; a panel that cannot be built throws and
    // leaves the holder as it was.
    virtual void NewPanel(TQRFourCC id, TQRCountedPtr<TVLPartEditorPlugin>& out);

protected:
    // A plug-in of its own class: new parts get the position and size.
    TVLPluginDescriptor(const char* className, const char* displayName, const TQRPoint& size,
                        const TQRPoint& position = {10, 10});

    // A blank part of the class, by the class's own Create.
    virtual void CreatePart(TQRCountedPtr<TGWLeafPart>& out);
    // The id, position and size, with the part's area invalidated.
    virtual void PlaceNewPart(TGWLeafPart& part, TQRFourCC id);
    // What a new part of the class shows besides (a title, a text, a colour); nothing here.
    virtual void SetUpNewPart(TGWLeafPart& part);

private:
    TQRString255 fClassName;
    TQRString255 fShortClassName;
    TQRString255 fDisplayName;
    TQRPoint fPosition;
    TQRPoint fSize;
};

// The plug-in of part class T.
template <class T>
class TVLPluginDescriptorOf : public TVLPluginDescriptor {
public:
    TVLPluginDescriptorOf(const char* className, const char* displayName, const TQRPoint& size,
                          const TQRPoint& position = {10, 10})
        : TVLPluginDescriptor(className, displayName, size, position)
    {
    }
    int32 GetInstanceSize() override { return int32(sizeof(T)); }

protected:
    void CreatePart(TQRCountedPtr<TGWLeafPart>& out) override { GWCreatePartOf<T>(out); }
};

// Builds the 28 plug-ins and the two aliases on its first call only.
void VLBuildPluginDescriptors();
// Empties the alias table, then deletes the descriptors first to last. The build does not run
// again.
void VLDestroyPluginDescriptors() noexcept;
// As destroying, and the next build runs again; for tests.
void VLResetPluginDescriptors() noexcept;
// The list in its order, for the new-part menu and the palette.
const TQRArray<TVLPluginDescriptor*>& VLGetPluginDescriptors() noexcept;
uint32 VLCountPluginAliases() noexcept;
// Another class name for a descriptor; a name already in the table keeps its entry.
void VLAddPluginAlias(const char* name, TVLPluginDescriptor* descriptor);
// The descriptor whose class name equals the name byte for byte (case matters), else the
// descriptor of an alias of that name, else null.
TVLPluginDescriptor* VLFindPluginDescriptor(const TQRString& name) noexcept;
TVLPluginDescriptor* VLFindPluginDescriptor(const char* name) noexcept;
