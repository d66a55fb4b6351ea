// The ports and speeds the connect tab offers, in the order the port search tries them.
#pragma once

#include <QStringList>

inline const QStringList kPorts = {"COM1", "COM2", "COM3", "COM4", "COM5",
                                   "COM6", "COM7", "COM8", "COM9"};
inline const QStringList kSpeeds = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};
