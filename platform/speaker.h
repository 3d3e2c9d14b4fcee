// The PC speaker: tones are recorded (tests read them) and a terminal bell marks them.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Sound(uint16_t hz) = 0;  // starts a tone
  virtual void NoSound() = 0;
};

// Keeps every tone started, in order; the real machine adds a bell on the console.
class RecordingSpeaker : public Speaker {
 public:
  void Sound(uint16_t hz) override { tones_.push_back(hz); }
  void NoSound() override { ++stops_; }
  const std::vector<uint16_t>& tones() const { return tones_; }
  int stops() const { return stops_; }

 private:
  std::vector<uint16_t> tones_;
  int stops_ = 0;
};

}  // namespace pc
