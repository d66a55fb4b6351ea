// The port inventory's part that is the same on every platform: the whole port list described in
// its order. What one name stands for is each platform's own (port_inventory_posix.cpp,
// port_inventory_win32.cpp).
#include "link/port_inventory.h"

#include <string_view>

#include "link/port_choices.h"

namespace tarvel {

std::vector<PortDescription> describePorts(const PortNameContext &context) {
    std::vector<PortDescription> descriptions;
    for (std::string_view name : kPortChoices)
        descriptions.push_back(describePort(std::string(name), context));
    return descriptions;
}

} // namespace tarvel
