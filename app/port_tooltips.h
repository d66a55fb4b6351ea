// Tooltips on the port box's items: the device each name resolves to now and what it is, or why
// a connect would refuse it ("не последовательный порт", "нет устройства", "нет доступа: группа
// dialout").
#pragma once

#include <QObject>

#include <string>

class QComboBox;

class PortToolTips : public QObject {
    Q_OBJECT
public:
    // Gives every item of box a tooltip each time its list opens, resolved afresh, so an
    // adapter plugged in while the tool runs shows up. Owned by box.
    static PortToolTips *attach(QComboBox *box);

    // Where the device and sysfs trees are ("/dev", "/sys"); a test points them at a fake tree.
    void setDeviceRoots(std::string devRoot, std::string sysRoot);
    // Resolves every item's name afresh (the environment and the settings file's mapping too).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PortToolTips(QComboBox *box);

    QComboBox *box_;
    QObject *popup_;
    std::string devRoot_ = "/dev";
    std::string sysRoot_ = "/sys";
};
