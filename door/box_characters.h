// The code page 437 single-line box characters that the sysop screens draw their frames with.
#pragma once

namespace dl::box {

constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kLine = '\xC4';
constexpr char kSide = '\xB3';

}  // namespace dl::box
