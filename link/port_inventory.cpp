// The port inventory's part that is the same on every platform: the whole port list described in
// its order. What one name stands for is each platform's own (port_inventory_posix.cpp,
// port_inventory_win32.cpp).
#include "link/port_inventory.h"

#include <algorithm>
#include <string_view>

#include "link/com_name.h"
#include "link/port_choices.h"

namespace tarvel {

std::vector<PortDescription> describePorts(const PortNameContext &context) {
    std::vector<PortDescription> descriptions;
    for (std::string_view name : kPortChoices)
        descriptions.push_back(describePort(std::string(name), context));
    std::vector<std::string> more;
    for (const std::string &name : systemPortNames())
        if (std::find(kPortChoices.begin(), kPortChoices.end(), name) == kPortChoices.end() &&
            std::find(more.begin(), more.end(), name) == more.end())
            more.push_back(name);
    // COM10 before COM11 before names of other forms, as Device Manager lists them.
    std::stable_sort(more.begin(), more.end(), [](const std::string &a, const std::string &b) {
        const int na = comNumber(a).value_or(1 << 30), nb = comNumber(b).value_or(1 << 30);
        return na != nb ? na < nb : a < b;
    });
    for (const std::string &name : more)
        descriptions.push_back(describePort(name, context));
    return descriptions;
}

} // namespace tarvel
