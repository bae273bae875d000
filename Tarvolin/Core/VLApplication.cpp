#include "VLApplication.h"

#include "QRException.h"
#include "QRFileTypeList.h"
#include "QRResourceChain.h"

namespace {

constexpr int16 kApplicationStrings = 128;
constexpr int16 kOpenFileTypes = 11000;

TVLDocumentFactories gFactories;
TQRResourceFile* gOpeningChainHead = nullptr;

} // namespace

void TVLApplication::Create(TQRCountedPtr<TGWApplication>& out)
{
    out.Adopt(new TVLApplication);
}

void TVLApplication::GetAppString(int32 selector, TQRString& out)
{
    out.SetByteLength(0);
    switch (selector) {
    case 0:
        QRGetIndString(out, kGWSupportStrings, 1);
        return;
    case 1:
    case 3:
        QRGetIndString(out, kApplicationStrings, 1);
        return;
    case 2:
        QRGetIndString(out, kApplicationStrings, 2);
        return;
    case 4:
        QRGetIndString(out, kApplicationStrings, 3);
        return;
    default:
        return;
    }
}

void TVLApplication::GetDataFileSpec(TQRCountedPtr<TQRFileBase>& out)
{
    TQRHeapString path;
    QRGetApplicationFolder(path);
    path.Append(TQRHeapString(kVLDataFileName));
    QRNewFile(out);
    if (out->SetFullPath(path, false) != kQRNoError || !out->Exists())
        out = nullptr;
}

void TVLApplication::GetOpenFileTypes(int32, TQRFileTypeList* list)
{
    if (!list)
        throw TQRException(kQRErrInternal);
    QRLoadFileTypes(kOpenFileTypes, *list);
}

void TVLApplication::OpenFile(TQRCountedPtr<TGWDocument>& out, int32, TQRFileBase* file, TQRFourCC type)
{
    TQRResourceFile* outer = gOpeningChainHead;
    gOpeningChainHead = QRGetResourceChainHead();
    try {
        VLMakeDocument(file, type, out);
    } catch (...) {
        gOpeningChainHead = outer;
        throw;
    }
    gOpeningChainHead = outer;
}

TQRResourceFile* VLGetOpeningChainHead() noexcept
{
    return gOpeningChainHead;
}

void VLSetDocumentFactories(const TVLDocumentFactories& factories) noexcept
{
    gFactories = factories;
}

void VLMakeDocument(TQRFileBase* file, TQRFourCC type, TQRCountedPtr<TGWDocument>& out)
{
    out = nullptr;
    TVLDocumentFactory factory = file && type == kVLTypeText ? gFactories.text : gFactories.resource;
    if (factory)
        factory(file, out);
}
