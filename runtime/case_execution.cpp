#include "runtime/case_execution.hpp"

#include <optional>
#include <suite/suite.hpp>

#include "runtime/bench_measurement.hpp"

namespace suite {

// Makes the Bencher that a benchmark's body receives: its constructor is the
// framework's alone.
struct detail::BencherFactory {
  static Bencher make(BenchMeasurement* measurement) noexcept { return Bencher(measurement); }
};

CaseEnd run_case_body(RunningCase& running, Duration bench_time_limit) {
  std::optional<BenchMeasurement> measurement;
  if (running.test_case().kind == CaseKind::benchmark) measurement.emplace(bench_time_limit);
  // Outlives the body, which may set the bytes after handing over its closure.
  Bencher bencher = detail::BencherFactory::make(measurement ? &*measurement : nullptr);
  running.run_body(bencher);
  CaseEnd end{.exec_time = running.elapsed()};
  if (!measurement || running.failed()) return end;
  std::expected<BenchSummary, std::string> figures = measurement->figures(bencher.bytes);
  if (figures) {
    end.measured = true;
    end.figures = *figures;
  } else {
    end.bench_error = std::move(figures).error();
  }
  return end;
}

}  // namespace suite
