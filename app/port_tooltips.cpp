// Port box tooltips, renewed whenever the list opens.
#include "app/port_tooltips.h"

#include "app/settings_store.h"
#include "link/port_inventory.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QSignalBlocker>

#ifndef _WIN32
#include "link/device_check.h"

#include <cerrno>
#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
std::string groupOf(gid_t gid) {
    if (const group *g = getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}
#endif

// The device the entry resolves to and what it is, or why a connect would refuse it, in the
// words the connect uses.
std::string portToolTip(const tarvel::PortDescription &port,
                        [[maybe_unused]] const tarvel::PortNameContext &context) {
#ifndef _WIN32
    if (port.kind == tarvel::PortDescription::Kind::None) return tarvel::portDescriptionText(port);
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(port.device, ec);
    const std::string device = ec ? port.device : target.string();
    // The built-in UARTs and the adapters are told by their names; anything else must prove to
    // be a serial line as the connect would check it.
    if (port.kind == tarvel::PortDescription::Kind::Other) {
        const tarvel::DeviceCheck check = tarvel::checkSerialDevice(port.device, context.sysRoot);
        using Refusal = tarvel::PortOpenFailure::Kind;
        if (check.refusal == Refusal::NoSuchPort) return device + " — нет устройства";
        if (check.refusal != Refusal::None) return device + " — не последовательный порт";
    }
    if (access(port.device.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        struct stat node {};
        const std::string group =
            stat(port.device.c_str(), &node) == 0 ? groupOf(node.st_gid) : std::string("?");
        return device + " — нет доступа: группа " + group;
    }
    tarvel::PortDescription shown = port;
    shown.device = device;
    if (port.kind == tarvel::PortDescription::Kind::Other)
        return device + " — последовательный порт";
    return tarvel::portDescriptionText(shown);
#else
    return tarvel::portDescriptionText(port);
#endif
}

} // namespace

PortToolTips *PortToolTips::attach(QComboBox *box) {
    return new PortToolTips(box);
}

PortToolTips::PortToolTips(QComboBox *box)
    : QObject(box), box_(box), popup_(box->view()->parentWidget()) {
    setObjectName(QStringLiteral("PortToolTips"));
    // The list's frame is shown each time the list opens, by a click, a key or showPopup().
    // Tooltips show only on the open list, so the start of the window reads no device tree.
    popup_->installEventFilter(this);
}

void PortToolTips::setDeviceRoots(std::string devRoot, std::string sysRoot) {
    devRoot_ = std::move(devRoot);
    sysRoot_ = std::move(sysRoot);
}

void PortToolTips::refresh() {
    tarvel::PortNameContext context = tarvel::portNameContextFromEnvironment();
    context.mapping = SettingsStore::portMapping();
    context.devRoot = devRoot_;
    context.sysRoot = sysRoot_;
    // An editable box puts the current item's text back into its line edit whenever that
    // item's data changes, which would undo a device path the operator typed. The view asks
    // for a tooltip only when it shows one, so it needs no word of the change.
    const QSignalBlocker quiet(box_->model());
    for (int i = 0; i < box_->count(); ++i) {
        const tarvel::PortDescription port =
            tarvel::describePort(box_->itemText(i).toStdString(), context);
        box_->setItemData(i, QString::fromStdString(portToolTip(port, context)), Qt::ToolTipRole);
    }
}

bool PortToolTips::eventFilter(QObject *watched, QEvent *event) {
    if (watched == popup_ && event->type() == QEvent::Show) refresh();
    return QObject::eventFilter(watched, event);
}
