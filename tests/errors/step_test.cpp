/*
 * Checks how RunStep contains a failure: the failing step is abandoned, its code goes to the
 * handler in force, and the caller carries on with the next step. A ScopedFailureHandler puts a
 * handler in force for the length of a test; with none, the failure leaves RunStep as
 * UntrappedFailure. The rest covers the failure tally, the message table and a fault planted in a
 * chosen step.
 */
#include "errors/step.h"

#include <gtest/gtest.h>

#include <vector>

namespace glyphsmith {
namespace {

// Notes the codes in order of arrival and returns, so the program goes on after the failed step.
class RecordingHandler : public FailureHandler {
 public:
  void HandleFailure(int code) override { codes.push_back(code); }
  std::vector<int> codes;
};

TEST(RunStep, AFailedStepIsAbandonedAndTheNextStepRuns) {
  RecordingHandler handler;
  ScopedFailureHandler scope(handler);
  std::vector<int> done;
  RunStep([&] {
    done.push_back(1);
    Fail(FailureCode::kFileNotFound);
    done.push_back(99);  // abandoned
  });
  RunStep([&] { done.push_back(2); });
  EXPECT_EQ(done, (std::vector<int>{1, 2}));
  EXPECT_EQ(handler.codes, (std::vector<int>{53}));
}

// A tally sees the failures reported while it lives, and only those.
TEST(RunStep, AFailureTallySeesTheFailuresSinceItWasMade) {
  RecordingHandler handler;
  ScopedFailureHandler scope(handler);
  const FailureTally before;
  RunStep([] {});
  EXPECT_TRUE(before.Clean());
  RunStep([] { Fail(FailureCode::kDiskFull); });
  // Made after the disk-full failure, so it stays clean, while the earlier tally stays marked
  // although the last step succeeded.
  const FailureTally after;
  RunStep([] {});
  EXPECT_FALSE(before.Clean());
  EXPECT_TRUE(after.Clean());
}

TEST(RunStep, ExhaustedMemoryIsReportedAsCodeSeven) {
  RecordingHandler handler;
  ScopedFailureHandler scope(handler);
  // bad_alloc does not come from Fail, so RunStep itself has to turn it into a code.
  RunStep([] { throw std::bad_alloc(); });
  EXPECT_EQ(handler.codes, (std::vector<int>{7}));
}

TEST(RunStep, WithoutAHandlerAFailureStopsTheProgram) {
  try {
    RunStep([] { Fail(FailureCode::kIllegalFunctionCall); });
    FAIL() << "an untrapped failure must not let the program go on";
  } catch (const UntrappedFailure& stop) {
    EXPECT_EQ(stop.code, 5);
    EXPECT_EQ(FailureMessage(stop.code), "Illegal function call");
  }
}

TEST(RunStep, EndingTheProgramIsNotAFailure) {
  RecordingHandler handler;
  ScopedFailureHandler scope(handler);
  // ProgramEnd must pass through even with a handler in force; handling it as a failure would let
  // the program run on after it was told to end.
  EXPECT_THROW(RunStep([] { throw ProgramEnd{0}; }), ProgramEnd);
  EXPECT_TRUE(handler.codes.empty());
}

TEST(FailureMessage, NamesEveryCodeOfTheTable) {
  struct Case {
    int code;
    const char* message;
  };
  const Case cases[] = {{5, "Illegal function call"},
                        {7, "Out of memory"},
                        {14, "Out of string space"},
                        {52, "Bad file name or number"},
                        {53, "File not found"},
                        {57, "Device I/O error"},
                        {61, "Disk full"},
                        {62, "Input past end of file"},
                        {64, "Bad file name"},
                        {67, "Too many files"},
                        {68, "Device unavailable"},
                        {70, "Permission denied"},
                        {71, "Disk not ready"},
                        {72, "Disk-media error"},
                        {75, "Path/File access error"},
                        {76, "Path not found"}};
  for (const Case& c : cases)
    EXPECT_EQ(FailureMessage(c.code), c.message) << c.code;
  EXPECT_EQ(FailureMessage(1), "Unprintable error");
}

TEST(ScopedStepFault, FailsTheChosenStepAsItEndsOnceCountingPerDepth) {
  std::vector<int> done;
  struct Handler : FailureHandler {
    std::vector<int>& log;
    explicit Handler(std::vector<int>& l) : log(l) {}
    // Codes go negated into the same list as the steps' own marks, so one list shows when the
    // fault struck.
    void HandleFailure(int code) override { log.push_back(-code); }
  } handler(done);
  ScopedFailureHandler scope(handler);
  {
    // Depth 2, number 2: the second step inside the first outer step.
    ScopedStepFault fault({2, 2}, 76);
    RunStep([&] {
      RunStep([&] { done.push_back(11); });
      RunStep([&] {
        done.push_back(12);
        RunStep([&] { done.push_back(121); });
      });
      RunStep([&] { done.push_back(13); });
    });
    RunStep([&] {
      RunStep([&] { done.push_back(21); });
      RunStep([&] { done.push_back(22); });  // the same place again: no second fault
    });
    EXPECT_TRUE(fault.fired());
  }
  RunStep([&] { done.push_back(3); });
  // The fault strikes as the second inner step ends, so 12 and the deeper 121 come before -76. The
  // inner step takes the failure, so its outer step goes on to 13.
  EXPECT_EQ(done, (std::vector<int>{11, 12, 121, -76, 13, 21, 22, 3}));
}

}  // namespace
}  // namespace glyphsmith
