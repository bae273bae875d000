/*
 * Keeps one process-wide pointer to the current dialog provider, not owned here and null until
 * set.
 */
#include "QRDialogProvider.h"

namespace {

constinit TQRDialogProvider* gProvider = nullptr;

} // namespace

TQRDialogProvider::~TQRDialogProvider() = default;

void QRSetDialogProvider(TQRDialogProvider* provider) noexcept
{
    gProvider = provider;
}

TQRDialogProvider* QRGetDialogProvider() noexcept
{
    return gProvider;
}
