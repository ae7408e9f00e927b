#pragma once
// What only executables with cases need at run time. Case definitions
// point to it, so an executable without cases never links it in: routing
// the standard streams brings in the C++ stream library, whose start-up
// would otherwise cost every start of an executable without cases.

#include <suite/suite.hpp>

namespace suite::detail {

struct CaseSupport {
  // Sends what the C and C++ standard streams get to the case that the
  // writing thread works for, until restore_standard_streams.
  void (*route_standard_streams)();
  // Gives the standard streams back their own destinations.
  void (*restore_standard_streams)();
  // Flushes the C and C++ standard output and error streams.
  void (*flush_standard_streams)();
};

}  // namespace suite::detail
