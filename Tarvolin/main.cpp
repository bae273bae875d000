#include "GWPartRegistry.h"
#include "QRStartup.h"
#include "VLApplication.h"

namespace {

int Run()
{
    // Until the program registers its own classes, the framework's are all there is.
    RegisterFrameworkParts();
    return GWApplicationMainRun(TVLApplication::Create);
}

} // namespace

int main(int argc, char** argv)
{
    return WinMain(argc, argv, Run);
}
