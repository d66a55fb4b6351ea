// Why a port did not open, in the operator's words: shown as the tooltip of status-bar panel 1.
#pragma once

#include "link/port_open_failure.h"

#include <QString>
#include <cstdint>

QString portFailureText(const tarvel::PortOpenFailure &failure, const QString &portName,
                        std::uint32_t speed);
