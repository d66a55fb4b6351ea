// The register's modes in which no sale goes through until a person acts: monitoring reports
// them as a fault, not as a register that is ready.
#pragma once

namespace tarvel::cli {

// Whether the mode byte of the status reply is one that blocks sales.
bool modeBlocksSales(int mode);

} // namespace tarvel::cli
