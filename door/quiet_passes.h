// The key wait's quiet passes: between two passes that show or do something (the status line, a
// time-slice release that reaches a multitasker), the wait sleeps through the passes in between.
#pragma once

#include <cstdint>

namespace dl {

// The pass counter of the key wait: the status line on the pass that finds it 0, so once in every
// 1001 passes, and the time slice back on the passes that find it at 99, 199 ... 999.
constexpr int kPassesPerRelease = 100;
constexpr int kPassesPerStatusLine = 1000;  // the counter runs from 0 to this

// What a quiet pass stands for when the wait sleeps through it: the pace at which 1001 passes
// take about the second that the status line shows.
constexpr uint64_t kPassMs = 1;

// The passes before the next one that shows or does something, from the counter the next pass
// finds; -1 when there is none (the counter stands still while the status line is off).
int QuietPassesAhead(int counter, bool status_line_on, bool releases_heard);

// The counter after that many quiet passes.
int CounterAfter(int counter, int passes);

// One key wait's sleeps. The status line's pass is due when the clock's second has moved on from
// the one it shows; a release is due after its passes at the pace, or with the status line's
// pass if that comes first; the inactivity check is due when the clock's minute changes.
class QuietPasses {
 public:
  // At the start of a wait, which has just drawn the status line.
  QuietPasses();
  // The status line has just been drawn.
  void StatusLineDrawn();
  // After a pass without a key, with the counter as it is and the minute the inactivity count has
  // noted: sleeps until input comes or the next thing is due. Answers the counter as the passes
  // slept through leave it (unchanged when the machine cannot sleep: the loop polls instead).
  int SleepThrough(int counter, uint8_t noted_minute);

 private:
  uint8_t shown_second_ = 0;
  bool releases_heard_ = false;
};

}  // namespace dl
