/*
 * Reads the processor signature with cpuid and turns its family into a class, from which
 * QRSetProcessorFlags sets the global flags.
 */
#include "QRProcessor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

uint8 QRCpuClass1 = 0;
uint8 QRCpuClass2 = 0;
uint8 QRCpuClass3 = 0;

bool QRHasCPUID() noexcept
{
#if defined(__x86_64__)
    return true;
#elif defined(__i386__)
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

bool QRHasMMX() noexcept
{
    return false;
}

uint32 QRGetProcessorSignature() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Without a signature the result is 0, which QRGetProcessorClass treats as class 0.
    if (QRHasCPUID() && __get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return eax & 0x3FFF;
#endif
    return 0;
}

bool QRGetProcessorClass(int32& processorClass) noexcept
{
    // The family is bits 8 to 11: signature 0x6A7 gives 6, hence class 1 and true.
    uint32 family = (QRGetProcessorSignature() >> 8) & 0xF;
    processorClass = family >= 5 ? 1 : 0;
    return processorClass != 0;
}

void QRSetProcessorFlags() noexcept
{
    int32 processorClass = 0;
    if (QRGetProcessorClass(processorClass)) {
        QRCpuClass1 = 1;
        QRCpuClass2 = processorClass == 2;
        QRCpuClass3 = processorClass == 3;
    }
}
