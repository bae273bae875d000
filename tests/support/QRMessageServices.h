// The plain system services with the message box recorded instead of shown, installed for
// the scope.
#pragma once

#include "QRSystemServices.h"

#include <string>
#include <vector>

class TQRMessageServices : public TQRSystemServices {
public:
    TQRMessageServices() { QRSetSystemServices(this); }
    ~TQRMessageServices() override { QRSetSystemServices(nullptr); }
    int32 ShowMessage(const char* text) override
    {
        messages.push_back(text);
        return 0;
    }
    std::vector<std::string> messages;
};
