#include "util/colour_text.h"

#include "util/text.h"

namespace dl {

std::string StripCodes(std::string_view text) {
  text = CutText(text);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != kCodeMark) {
      out += text[i++];
      continue;
    }
    const bool takes_digit = i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'R');
    i += takes_digit ? 3 : 2;
  }
  return out;
}

namespace {

bool IsForegroundCode(char c) {
  constexpr std::string_view kForeground = "123456790!@#$%";
  return kForeground.find(c) != std::string_view::npos;
}

}  // namespace

std::string FilterCodes(std::string_view text) {
  text = CutText(text);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != kCodeMark) {
      out += text[i++];
      continue;
    }
    // A backtick at the very end has no code character and goes alone.
    if (i + 1 < text.size() && IsForegroundCode(text[i + 1])) out.append(text.substr(i, 2));
    i += 2;
  }
  return out;
}

std::string CutToColumns(std::string_view text, size_t columns) {
  size_t shown = 0;
  size_t i = 0;
  while (i < text.size()) {
    // A backtick at the very end shows nothing; the code r consumes one more character.
    const bool code = text[i] == kCodeMark;
    if (code && i + 1 >= text.size()) break;
    if (!code || text[i + 1] == '~') {
      if (shown == columns) return std::string(text.substr(0, i));
      ++shown;
    }
    i += !code ? 1 : text[i + 1] == 'r' ? 3 : 2;
  }
  return std::string(text);
}

std::string CenterText(std::string_view text, int16_t width) {
  text = CutText(text);
  const int32_t n = (int32_t{width} - static_cast<int32_t>(StripCodes(text).size())) / 2;
  if (n <= 0) return std::string(text);
  std::string out(static_cast<size_t>(n), ' ');
  out += text;
  out.append(static_cast<size_t>(n), ' ');
  return std::string(CutText(out));
}

}  // namespace dl
