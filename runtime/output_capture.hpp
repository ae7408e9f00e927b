#pragma once
// The hooks that keep a case's captured output whole while a run is in
// progress.

namespace suite {

// Puts the fatal-error hook in place, which writes the failing thread's
// captured output to standard output before the report, so that a failure
// that ends the process at once loses nothing of what its case wrote.
void install_fatal_error_hook();

// Takes the fatal-error hook away again; the default report stays.
void remove_fatal_error_hook();

// Registers, once for the life of the process, the thread-start hook: a
// thread started through the framework works for the case of the thread
// that starts it and shares its captured output.
void register_thread_start_hook();

}  // namespace suite
