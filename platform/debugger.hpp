#pragma once
// Whether a debugger watches the process.

namespace suite {

// True when another process traces this one (TracerPid in
// /proc/self/status is not 0), as a debugger does.
bool debugger_attached();

}  // namespace suite
