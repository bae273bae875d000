/*
 * Keeps one installed pointer per service type and hands out either that object or a do-nothing
 * default, so callers need no null test.
 */
#include "VLPartEditorServices.h"

namespace {

template <class TService>
TService* gInstalled = nullptr;

} // namespace

template <class TService>
TService& VLService() noexcept
{
    static TService none;
    return gInstalled<TService> ? *gInstalled<TService> : none;
}

template <class TService>
void VLInstallService(TService* service) noexcept
{
    gInstalled<TService> = service;
}

// The templates are defined only here, so a service type without a line below would not link.
#define VL_DEFINE_SERVICE(TService)                                                                \
    template TService& VLService<TService>() noexcept;                                             \
    template void VLInstallService<TService>(TService * service) noexcept;

VL_DEFINE_SERVICE(TVLPartEditorWindowService)
VL_DEFINE_SERVICE(TVLPartPaletteService)
VL_DEFINE_SERVICE(TVLFontPaletteService)
VL_DEFINE_SERVICE(TVLHierarchyService)
VL_DEFINE_SERVICE(TVLPartIDService)
