#include "GWPartRegistry.h"
#include "QRStartup.h"
#include "VLApplication.h"
#include "VLEditorParts.h"

namespace {

int Run()
{
    RegisterFrameworkParts();
    VLRegisterEditorParts();
    return GWApplicationMainRun(TVLApplication::Create);
}

} // namespace

int main(int argc, char** argv)
{
    return WinMain(argc, argv, Run);
}
