// The part of the framework that runs cases, reached through the case
// definitions' support.

#include "driver/case_support.hpp"
#include "runtime/in_process.hpp"
#include "runtime/worker.hpp"

namespace suite::detail {

const CaseSupport case_support{
    .run_in_process = &run_in_process,
    .serve_as_worker = &serve_as_worker,
};

}  // namespace suite::detail
