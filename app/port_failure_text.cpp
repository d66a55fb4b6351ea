// The serial layer's open failure as the window's text; the sentence itself is shared with the
// terminal tool.
#include "app/port_failure_text.h"

#include "link/port_failure_text.h"

QString portFailureText(const tarvel::PortOpenFailure &failure, const QString &portName,
                        std::uint32_t speed) {
    return QString::fromStdString(tarvel::portFailureText(failure, portName.toStdString(), speed));
}
