/*
 * Keeps one atomic pointer to the installed USB backend; while it is null, as after
 * setInstance(nullptr), callers get the libusb one.
 */
#include "ftd2xx/usbbackend.h"

#include "ftd2xx/libusbbackend.h"

#include <atomic>

namespace Ftd2xx {

namespace {
std::atomic<UsbBackend*> g_backend { nullptr };
}

UsbBackend::~UsbBackend() = default;

UsbBackend* UsbBackend::instance()
{
    UsbBackend* b = g_backend.load();
    return b ? b : LibusbBackend::Instance();
}

void UsbBackend::setInstance(UsbBackend* backend) { g_backend.store(backend); }

} // namespace Ftd2xx
