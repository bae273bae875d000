// What the processor offers, read once at start-up. The memory and pixel code never take an
// MMX path (QRCpuHasMMX in QRMemMgr.h stays false): their plain loops are what the compiler
// vectorises.
#pragma once

#include "QRTypes.h"

// Written once by the start-up; QRCpuClass1 is set for processors of family 5 and above.
extern uint8 QRCpuClass1;
extern uint8 QRCpuClass2;
extern uint8 QRCpuClass3;

// True on x86-64, where the instruction always exists.
bool QRHasCPUID() noexcept;
// Always false, whatever the processor reports.
bool QRHasMMX() noexcept;
// CPUID leaf 1, EAX masked with 0x3FFF: family in bits 8-11, model in bits 4-7. 0 without CPUID.
uint32 QRGetProcessorSignature() noexcept;
// Family 5 or above gives class 1 and true; otherwise class 0 and false.
bool QRGetProcessorClass(int32& processorClass) noexcept;
// Sets the class flags from QRGetProcessorClass: class 1 only, so classes 2 and 3 stay clear.
void QRSetProcessorFlags() noexcept;
