// Test resources of menus: 'MENU' and 'CMNU' bytes as the menu editor writes them.
#pragma once

#include "common/QRResourceTestSupport.h"

#include <string>

namespace QRResourceTest {

// A menu of the id and title ('MENU' without commands); items are added in order, End closes
// the item list.
class TMenuBytes {
public:
    TMenuBytes(uint16 id, const std::string& title, uint32 enableFlags = 0xFFFFFFFF, bool commands = true)
        : fCommands(commands)
    {
        Append16(fBytes, id);
        fBytes.append(8, '\0');
        Append32(fBytes, enableFlags);
        Counted(title);
    }
    // The header words readers ignore or take as they stand.
    TMenuBytes& Fields(uint16 procedure, uint16 width = 0, uint16 height = 0)
    {
        Poke16(fBytes, 2, width);
        Poke16(fBytes, 4, height);
        Poke16(fBytes, 6, procedure);
        return *this;
    }
    TMenuBytes& Add(const std::string& text, int32 command = 0, uint8 key = 0, uint8 mark = 0, uint8 icon = 0,
                    uint8 style = 0)
    {
        Counted(text);
        fBytes += char(icon);
        fBytes += char(key);
        fBytes += char(mark);
        fBytes += char(style);
        if (fCommands) {
            if (fBytes.size() & 1)
                fBytes += char(0);
            Append32(fBytes, uint32(command));
        }
        return *this;
    }
    // The terminator, then the spare zero bytes a writer may leave.
    std::string End(size_t spare = 0) const { return fBytes + std::string(1 + spare, '\0'); }
    const std::string& Bytes() const { return fBytes; }

private:
    void Counted(const std::string& text)
    {
        fBytes += char(text.size());
        fBytes += text;
    }
    std::string fBytes;
    bool fCommands;
};

} // namespace QRResourceTest
