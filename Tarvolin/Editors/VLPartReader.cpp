/*
 * Turns part streams into trees fit for editing, and parts back into streams. CreatePart chooses a
 * class for each part read; VLCopyForEditing puts that reader in force around a clone, and
 * VLWritePartData does the writing. Failed look-ups throw, while a failed write comes back as
 * null.
 */
#include "VLPartReader.h"

#include "GWNodePart.h"
#include "QRException.h"
#include "QRStream.h"
#include "VLPartEditorPlugin.h"

namespace {

const char* const kPlainNode = "TGWNodePart";
const char* const kPlainLeaf = "TGWLeafPart";

// The name is registered at all (flags aside), else 0x8001753b.
const TQRString& Registered(const TQRString& name)
{
    if (!TGWPartRegistry::Find(name, false))
        QRThrow(kQRErrNoPartClass);
    return name;
}

} // namespace

void TVLEditingPartReader::CreatePart(TQRStream& stream)
{
    const TQRString& registryName = GetRegistryName();
    const TQRString& className = GetClassName();
    // The registry name is tried first, so a part read under a plug-in's name gets that class even
    // when its class name differs.
    if (VLFindPluginDescriptor(registryName)) {
        TGWPartRegistry::CreateCreatable(Registered(registryName), GetExtensionCode(), stream, fPart);
        return;
    }
    if (VLFindPluginDescriptor(className)) {
        TGWPartRegistry::CreateCreatable(Registered(className), GetExtensionCode(), stream, fPart);
        return;
    }
    // Looked up with false, so a class marked not creatable can still tell whether it makes a
    // node.
    TGWPartRegistrar* registrar = TGWPartRegistry::Find(className, false);
    if (!registrar)
        QRThrow(kQRErrNoPartClass);
    const TQRString255 plain(registrar->MakesNode() ? kPlainNode : kPlainLeaf);
    TGWPartRegistry::CreateCreatable(plain, GetExtensionCode(), stream, fPart);
}

std::unique_ptr<TGWPartReader> VLNewEditingPartReader()
{
    return std::make_unique<TVLEditingPartReader>();
}

uint8* VLWritePartData(TGWLeafPart& part, int32& size)
{
    size = 0;
    TQRMemoryStream stream;
    TokenSetDefaultState(stream);
    TGWPartRegistry::WritePart(stream, part);
    if (stream.HasError())
        return nullptr;
    // Taken before DetachData gives the block up to the caller.
    size = stream.GetPosition();
    return stream.DetachData();
}

std::unique_ptr<TQRPtrArray<TGWLeafPart>> VLCopyForEditing(const TQRPtrArray<TGWLeafPart>& parts)
{
    TVLEditingReaderScope reader;
    return ClonePartArray(parts);
}
