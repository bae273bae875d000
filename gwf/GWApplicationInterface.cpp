/*
 * Holds the current application as a plain pointer, null until set and not owned.
 */
#include "GWApplicationInterface.h"

namespace {

IGWApplication* gApplication = nullptr;

} // namespace

void GWSetCurrentApplication(IGWApplication* application) noexcept
{
    gApplication = application;
}

IGWApplication* GWGetCurrentApplication() noexcept
{
    return gApplication;
}
