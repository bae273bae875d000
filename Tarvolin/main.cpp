/*
 * Enters through WinMain with Run, which registers the part classes before the application's main
 * run starts.
 */
#include "GWPartRegistry.h"
#include "QRStartup.h"
#include "VLApplication.h"

namespace {

int Run()
{
    RegisterFrameworkParts();
    RegisterProgramParts();
    return GWApplicationMainRun(TVLApplication::Create);
}

} // namespace

int main(int argc, char** argv)
{
    return WinMain(argc, argv, Run);
}
