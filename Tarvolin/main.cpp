#include "GWPartRegistry.h"
#include "QRStartup.h"
#include "VLApplication.h"
#include "VLDocument.h"
#include "VLEditorParts.h"
#include "VLTextEditor.h"

namespace {

int Run()
{
    RegisterFrameworkParts();
    VLRegisterCoreParts();
    VLRegisterEditorParts();
    // The text document for 'Text' files; the resource document for files of every other type,
    // and for new documents.
    VLSetDocumentFactories({VLNewTextDocument, VLNewResourceDocument});
    return GWApplicationMainRun(TVLApplication::Create);
}

} // namespace

int main(int argc, char** argv)
{
    return WinMain(argc, argv, Run);
}
