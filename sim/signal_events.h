// Signals turned into events the poll loops can wait on: SIGTERM, SIGINT and SIGHUP ask the
// simulator to stop, SIGUSR1 asks for a burst of noise on the idle line.
#pragma once

namespace sim {

// Installs the handlers once; the descriptor becomes readable whenever a signal arrived.
void installSignalEvents();
int signalEventFd();
// Empties the descriptor after a wake-up; the flags below keep what happened.
void drainSignalEvents();

bool stopRequested();
// A SIGUSR1 that has not been served yet; several before a burst count as one.
bool noiseRequested();
void clearNoiseRequest();

} // namespace sim
