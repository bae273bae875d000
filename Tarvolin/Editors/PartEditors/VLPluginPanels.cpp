// Which panel each plug-in's part class is edited in. Classes without a row use the base panel.
#include "VLPropertyPanel.h"

#include <cstring>

namespace {

struct TPanelRow {
    const char* className;
    TVLPanelMaker make;
};

constexpr TPanelRow kPanels[] = {
    {nullptr, nullptr},
};

} // namespace

TVLPanelMaker VLFindPanelMaker(const char* className) noexcept
{
    for (const TPanelRow& row : kPanels) {
        if (row.className && std::strcmp(row.className, className) == 0)
            return row.make;
    }
    return nullptr;
}
