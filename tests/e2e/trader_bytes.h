// TRADER.DAT read and changed byte by byte, the way the host game wrote it: little-endian
// fields and counted names at fixed offsets in records of 689 bytes. The offsets are written
// here apart from the door's own record layout on purpose: a wrong offset there shows here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

using Bytes = std::vector<uint8_t>;

constexpr size_t kTraderSize = 689;
constexpr size_t kNameField = 0;
constexpr size_t kShipField = 52;
constexpr size_t kScienceField = 78;
constexpr size_t kWeaponsField = 104;
constexpr size_t kShieldPowerField = 390;
constexpr size_t kSpaceBucksField = 424;
constexpr size_t kBankBucksField = 428;
constexpr size_t kExperienceField = 432;
constexpr size_t kCartelField = 610;  // 16 bits

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}
inline int32_t Int32At(const Bytes& file, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(file[at]) | (uint32_t{file[at + 1]} << 8) |
                              (uint32_t{file[at + 2]} << 16) | (uint32_t{file[at + 3]} << 24));
}
inline void PutInt32At(Bytes& file, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i)
    file.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
inline std::string NameAt(const Bytes& file, size_t at) {
  return std::string(reinterpret_cast<const char*>(&file[at + 1]), std::min<size_t>(file[at], 25));
}
// A stored name changes its length byte and the characters written, nothing after them.
inline void PutNameAt(Bytes& file, size_t at, std::string_view name) {
  name = name.substr(0, 25);
  file[at] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 1));
}
// Trader n's record (1-based) out of a whole TRADER.DAT.
inline Bytes Record(const Bytes& file, int n) {
  const auto at = file.begin() + static_cast<std::ptrdiff_t>((n - 1) * kTraderSize);
  return Bytes(at, at + static_cast<std::ptrdiff_t>(kTraderSize));
}

}  // namespace e2e
