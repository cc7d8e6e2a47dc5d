// The limit of every side, to the last bit, from the built program: a
// recorded run over random airflows on every side, both neighbours of
// every anchor and every two-decimal airflow of a few sides, whose test
// record holds each limit in full, against this process's own evaluation.
// Run against the Linux build (also with the C library's FMA code paths
// turned off, as on a processor without FMA) and, as windows.*, the .exe
// under Wine: the same bits everywhere.
//
// Usage: limit_sweep_test PROGRAM [--launcher wine] [--crlf]
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "support/evaluate.h"
#include "tests/csv_reader.h"
#include "tests/expected_record.h"
#include "tests/limit_sweep_plan.h"
#include "tests/program_under_test.h"

namespace {

using limit_sweep::sweep_case_t;

// The operator's input for every case, one test each, in record mode.
std::string sweep_script(const std::vector<sweep_case_t>& cases) {
  std::string script = "Sweep\n";
  for (std::size_t i = 0; i < cases.size(); i++) {
    const catalogue_place_t& p = cases[i].place;
    const air_passage_data_t& side = *p.side;
    script += std::to_string(p.unit_index + 1) + "\n" + std::to_string(p.part_number_index + 1) +
              "\nWO-1\nSN-" + std::to_string(i + 1) + "\n" + std::to_string(p.side_index + 1) +
              "\n" + typed(cases[i].airflow) + "\n" + typed(side.min_airflow_pressure) + "\n";
    if (side.recalculated_required)
      script +=
          typed(side.min_barometric_pressure) + "\n" + typed(side.min_airflow_temperature) + "\n";
    script += i + 1 < cases.size() ? "r\n" : "q\n";
  }
  return script;
}

// A temporary path in memory where there is one (/dev/shm), since every
// row of the record is synced to its disk; removed at the end of the test.
class sweep_file {
 public:
  explicit sweep_file(const std::string& name) {
    struct stat folder;
    path_ = stat("/dev/shm", &folder) == 0 && S_ISDIR(folder.st_mode)
                ? "/dev/shm/vantrel_test_" + std::to_string(getpid()) + "_" + name
                : process_test::temp_path(name);
    (void)std::remove(path_.c_str());
  }
  ~sweep_file() { (void)std::remove(path_.c_str()); }
  sweep_file(const sweep_file&) = delete;
  sweep_file& operator=(const sweep_file&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs the sweep through the program under test (in the environment
// envp, this process's when nullptr) and holds every recorded limit to
// this process's evaluation, bit for bit.
void expect_the_evaluations_limits(char* const* envp) {
  const std::vector<sweep_case_t> cases = limit_sweep::sweep_cases(program_catalogue);
  const sweep_file input("sweep_input"), record("sweep_record.csv");
  write_file(input.path(), sweep_script(cases));
  const finished_run run =
      run_to_end({"--record", path_for_program(record.path())}, input.path(), envp);
  ASSERT_EQ(run.end.exit_status, 0) << run.errors;
  csv_records_t rows;
  ASSERT_TRUE(parse_csv(process_test::read_file(record.path()), &rows));
  ASSERT_EQ(rows.size(), cases.size() + 1) << "a header and one row per test";
  ASSERT_EQ(rows[0], expected_record::header());
  using expected_record::AIRFLOW, expected_record::LIMIT;
  long differing = 0;
  for (std::size_t i = 0; i < cases.size(); i++) {
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), expected_record::COLUMNS);
    const double expected = evaluate(*cases[i].place.side, cases[i].airflow).limit;
    const double recorded = std::strtod(row[LIMIT].c_str(), nullptr);
    EXPECT_EQ(std::strtod(row[AIRFLOW].c_str(), nullptr), cases[i].airflow);
    if (recorded != expected && ++differing <= 10)
      ADD_FAILURE() << cases[i].place.part_number->part_number_description << " "
                    << cases[i].place.side->air_passage_description << " at "
                    << typed(cases[i].airflow) << ": " << row[LIMIT] << ", evaluated "
                    << typed(expected);
  }
  EXPECT_EQ(differing, 0) << "of " << cases.size() << " limits";
}

TEST(LimitSweep, EverySideRecordsTheLimitsOfTheEvaluationBitForBit) {
  expect_the_evaluations_limits(nullptr);
}

// Arguments at which the C library's e^ gives one result with its FMA code
// paths and another without them.
const char* const FMA_SENSITIVE_ARGUMENTS[] = {"0x1.0afefce325eccp+0", "0x1.3e39748af5b7ap+1",
                                               "0x1.bdd789336d11ap-1", "0x1.48044244784b2p+1"};

// This executable started again to print the C library's e^ of those
// arguments, in the environment envp.
std::string c_library_exp(char* const* envp) {
  const std::string output = process_test::temp_path("c_library_exp");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = start_program(&actions, envp, {"--print-c-library-exp"}, "/proc/self/exe");
  posix_spawn_file_actions_destroy(&actions);
  const program_end end = pid != 0 ? wait_for_program(pid) : program_end{};
  std::string printed = process_test::read_file(output);
  (void)std::remove(output.c_str());
  return end.exit_status == 0 ? printed : "(the probe failed)";
}

constexpr char NO_FMA[] = "glibc.cpu.hwcaps=-AVX2,-FMA";

TEST(LimitSweep, TheSameWithoutTheCLibrarysFmaCodePaths) {
  if (windows_program()) GTEST_SKIP() << "a glibc setting: the .exe links no glibc";
  if (!__builtin_cpu_supports("fma"))
    GTEST_SKIP() << "this processor has no FMA: the C library takes its other paths anyway";
  const process_test::environment_with no_fma("GLIBC_TUNABLES", NO_FMA);
  const std::string with_fma = c_library_exp(environ), without = c_library_exp(no_fma.envp());
  ASSERT_NE(with_fma, without) << "GLIBC_TUNABLES=" << NO_FMA
                               << " took no effect on the C library's e^:\n"
                               << with_fma;
  expect_the_evaluations_limits(no_fma.envp());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--print-c-library-exp") == 0) {
    for (const char* argument : FMA_SENSITIVE_ARGUMENTS)
      std::printf("%a\n", std::exp(std::strtod(argument, nullptr)));
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return run_tests_of_program(argc, argv);
}
