#include "GWPartRegistry.h"
#include "QRStartup.h"
#include "VLApplication.h"
#include "VLDocument.h"
#include "VLEditorParts.h"
#include "VLPartEditorClasses.h"

namespace {

int Run()
{
    RegisterFrameworkParts();
    VLRegisterCoreParts();
    VLRegisterEditorParts();
    RegisterPartEditorClasses();
    // The resource document for files of every type but 'Text', and for new documents.
    VLSetDocumentFactories({nullptr, VLNewResourceDocument});
    return GWApplicationMainRun(TVLApplication::Create);
}

} // namespace

int main(int argc, char** argv)
{
    return WinMain(argc, argv, Run);
}
