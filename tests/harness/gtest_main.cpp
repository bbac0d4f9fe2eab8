// The main of every GoogleTest program here (native and Windows). With CI=true a skipped test
// fails the run, as a skipped end-to-end scenario does: a skip means the check did not happen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

void forgetVariable(const char* name) {
#ifdef _WIN32
  SetEnvironmentVariableA(name, nullptr);
  _putenv((std::string(name) + "=").c_str());
#else
  unsetenv(name);
#endif
}

// CTest runs the Windows tests in parts side by side through GoogleTest's sharding variables
// (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX). A part has chosen its tests once the program starts;
// the variables go then, so a child run of this program that a test starts with its own
// --gtest_filter runs that test whichever part started it.
class ForgetShardingOnceChosen : public testing::EmptyTestEventListener {
  void OnTestProgramStart(const testing::UnitTest&) override {
    forgetVariable("GTEST_TOTAL_SHARDS");
    forgetVariable("GTEST_SHARD_INDEX");
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ForgetShardingOnceChosen);
  int result = RUN_ALL_TESTS();
  const char* ci = std::getenv("CI");
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  if (ci == nullptr || std::strcmp(ci, "true") != 0 || unit.skipped_test_count() == 0)
    return result;
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& test = *suite.GetTestInfo(t);
      if (test.result()->Skipped())
        std::printf("FAILED (CI=true, a skip is not allowed): %s.%s\n", suite.name(), test.name());
    }
  }
  std::fflush(stdout);
  return 1;
}
