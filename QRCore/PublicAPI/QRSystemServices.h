// What the core needs of the platform, behind one interface: the clock, key and button state,
// the cursor position, a message box, the decimal separator, a colour chooser and opening a
// document. The base class is the plain POSIX form; the platform layer installs its own.
#pragma once

#include "QRTypes.h"

class TQRSystemServices {
public:
    TQRSystemServices() = default;
    TQRSystemServices(const TQRSystemServices&) = delete;
    TQRSystemServices& operator=(const TQRSystemServices&) = delete;
    virtual ~TQRSystemServices();

    // A monotonic clock in milliseconds: never goes back.
    virtual uint64 GetMilliseconds();
    // Windows virtual-key numbers; 0x01, 0x02 and 0x04 are the left, right and middle buttons.
    // Without a platform layer nothing is down and nothing toggled.
    virtual bool IsKeyDown(uint16 virtualKey);
    virtual bool IsKeyToggled(uint16 virtualKey);
    // In screen coordinates.
    virtual void GetCursorPosition(int32& x, int32& y);
    // Texts and paths here are UTF-8: callers convert from the native code page.
    // The plain form writes the text to standard error.
    virtual void ShowMessage(const char* text);
    // The first character of the user's numeric locale's separator, '.' when it has none.
    virtual char GetDecimalSeparator();
    // In and out: red, green, blue. Answers false, leaving the colour alone, when cancelled;
    // the plain form has no chooser and always answers false.
    virtual bool ChooseColor(uint16 rgb[3]);
    // Opens the document with the program associated with it. Answers 0, 0x8001002B when
    // the document does not exist, 0x80010037 when nothing can open it, 0x80010001 otherwise.
    virtual int32 OpenDocument(const char* path);
};

// The installed services; the POSIX form until the platform layer installs its own.
TQRSystemServices& QRSystemServices() noexcept;
// The caller keeps ownership; null puts the POSIX form back.
void QRSetSystemServices(TQRSystemServices* services) noexcept;

// The time base of every time-out of the system: 16 milliseconds a tick. Taken from the full
// 64-bit clock, so it wraps only after about 2.2 years.
uint32 QRTickCount() noexcept;
