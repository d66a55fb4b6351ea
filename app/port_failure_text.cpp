// Turns the serial layer's open failure into one sentence for the operator.
#include "app/port_failure_text.h"

using Kind = tarvel::PortOpenFailure::Kind;

QString portFailureText(const tarvel::PortOpenFailure &failure, const QString &portName,
                        std::uint32_t speed) {
    const QString device = QString::fromStdString(failure.device);
    const QString system = QString::fromStdString(failure.systemText);
    auto withReason = [&](QString text) {
        return system.isEmpty() ? text : text + QStringLiteral(": ") + system;
    };
    switch (failure.kind) {
    case Kind::None:
        return {};
    case Kind::NoSuchPort:
        if (device == portName)
            return QStringLiteral("Порт «%1» не найден на этом компьютере").arg(portName);
        return withReason(QStringLiteral("Порт «%1» (%2) не найден").arg(portName, device));
    case Kind::NotATerminal:
        return QStringLiteral("«%1» — не последовательный порт").arg(device);
    case Kind::Busy:
        return withReason(QStringLiteral("Порт %1 занят другой программой").arg(device));
    case Kind::PermissionDenied:
        return withReason(QStringLiteral("Нет доступа к порту %1").arg(device)) +
               QStringLiteral(". Устройство принадлежит группе «%1»: добавьте пользователя в "
                              "эту группу и войдите в систему заново.")
                   .arg(QString::fromStdString(failure.ownerGroup));
    case Kind::BadSpeed:
        return QStringLiteral("Порт %1 не принимает скорость %2").arg(device).arg(speed);
    case Kind::System:
        return withReason(QStringLiteral("Порт %1 не открыт").arg(device));
    }
    return {};
}
