// The standard streams as a script's contract: descriptors 0, 1 and 2 that a caller closed are
// reopened on the null device before anything else opens a file (or the trace file would take
// the place of standard output), and a failed write of standard output, a closed one included,
// is an error.
#pragma once

#include <ostream>
#include <string>

namespace tarvel::cli {

// Where the run's messages for a person go ("tarvel-cli: …" lines): standard error, or nowhere
// for a machine's form (--json, --format zabbix-lld) unless --verbose asks for them, since an
// agent such as Zabbix's reads both streams as one and must find the JSON alone there. What the
// JSON or the exit status cannot say (standard output itself failed) still goes to standard
// error.
std::ostream &messageStream();
void keepMessagesOffStandardError(bool off);

// Reopens any of descriptors 0, 1, 2 that is closed on the null device; standard output
// read-only, so that writing it fails as writing a closed one does. No-op on Windows,
// where the C runtime already gives such a stream a harmless handle.
void reopenClosedStandardStreams();

// Whether standard error is a terminal: progress lines go there only then, unless asked for.
bool standardErrorIsTerminal();

// Flushes standard output and checks that every write reached it; "" when it did, else the
// reason, in the operator's words (UTF-8).
std::string finishStandardOutput();

} // namespace tarvel::cli
