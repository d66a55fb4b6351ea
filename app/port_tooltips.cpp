// Port box tooltips, renewed whenever the list opens.
#include "app/port_tooltips.h"

#include "link/port_inventory.h"
#include "settings/stored_settings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QSignalBlocker>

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
    context.mapping = tarvel::settings::loadStoredSettings().portMapping;
    context.devRoot = devRoot_;
    context.sysRoot = sysRoot_;
    // An editable box puts the current item's text back into its line edit whenever that
    // item's data changes, which would undo a device path the operator typed. The view asks
    // for a tooltip only when it shows one, so it needs no word of the change.
    const QSignalBlocker quiet(box_->model());
    for (int i = 0; i < box_->count(); ++i) {
        const tarvel::PortDescription port =
            tarvel::describePort(box_->itemText(i).toStdString(), context);
        box_->setItemData(i, QString::fromStdString(tarvel::portStateText(port, context)),
                          Qt::ToolTipRole);
    }
}

bool PortToolTips::eventFilter(QObject *watched, QEvent *event) {
    if (watched == popup_ && event->type() == QEvent::Show) refresh();
    return QObject::eventFilter(watched, event);
}
