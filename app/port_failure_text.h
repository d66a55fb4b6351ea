// Why a port did not open, in the operator's words: shown as the tooltip of status-bar panel 1.
#pragma once

#include "link/comm_port_driver.h"

#include <QString>

QString portFailureText(const tarvel::PortOpenFailure &failure, const QString &portName,
                        std::uint32_t speed);
