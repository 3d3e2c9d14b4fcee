// The local screen of a fake machine as a test watches it: a memory screen that keeps every
// character written, can hand each finished line to a sink, and can end the program (as a lost
// carrier or the time limit would) once a given text has been written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text_screen.h"
#include "platform/text_screen_memory.h"

namespace testing_support {

class WatchedScreen final : public pc::TextScreen {
 public:
  using LineSink = std::function<void(const std::string&)>;

  // Halts with code 0, once, on text written from now on; an empty text forgets an earlier one.
  void HaltWhenShown(std::string_view text);
  // Each line written from now on, its CR LF taken off.
  void SetLineSink(LineSink sink) { sink_ = std::move(sink); }
  const std::string& written() const { return written_; }
  const pc::MemoryTextScreen& memory() const { return screen_; }

  uint8_t* Memory() override { return screen_.Memory(); }
  uint16_t Segment() override { return screen_.Segment(); }
  void SetWindow(const pc::Window& window) override { screen_.SetWindow(window); }
  pc::Window GetWindow() override { return screen_.GetWindow(); }
  void GotoXY(int x, int y) override { screen_.GotoXY(x, y); }
  int WhereX() override { return screen_.WhereX(); }
  int WhereY() override { return screen_.WhereY(); }
  void SetTextAttr(uint8_t attr) override { screen_.SetTextAttr(attr); }
  uint8_t TextAttr() override { return screen_.TextAttr(); }
  void ClrScr() override { screen_.ClrScr(); }
  void ClrEol() override { screen_.ClrEol(); }
  void WriteChar(uint8_t ch) override;
  void SetCursorShape(uint8_t start, uint8_t end) override { screen_.SetCursorShape(start, end); }
  uint16_t CursorShape() override { return screen_.CursorShape(); }
  uint16_t EgaInfo(uint16_t bx_in) override { return screen_.EgaInfo(bx_in); }
  uint16_t FontInfoHeight() override { return screen_.FontInfoHeight(); }
  uint16_t EquipmentList() override { return screen_.EquipmentList(); }
  void Present() override { screen_.Present(); }

 private:
  pc::MemoryTextScreen screen_;
  std::string written_;
  LineSink sink_;
  std::string line_;
  std::string halt_on_;
  size_t halt_from_ = 0;
};

}  // namespace testing_support
