// Writes of a conversion that did not land: a work file or an output that could not be created
// or written whole. Such a failure is sticky: the conversion then ends with result 1, its stage
// is dropped and the older outputs stay as they were.
#pragma once

#include <string_view>

namespace driver {

// Logs "ERRORINFO:cannot write <path>" and marks the running conversion failed.
void NoteWriteFailure(std::string_view path);
// True once a write failed since the conversion started.
bool WriteFailureNoted();
// Forgets earlier failures (a conversion starts).
void ForgetWriteFailures();

}  // namespace driver
