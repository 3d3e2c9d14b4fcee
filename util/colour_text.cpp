#include "util/colour_text.h"

#include "util/text.h"

namespace dl {

namespace {

constexpr int kLastSteadyColour = 15;

bool IsForegroundCode(char c) {
  const int colour = ColourOfCode(c);
  return colour >= 0 && colour <= kLastSteadyColour &&
         kCodesTheFilterDrops.find(c) == std::string_view::npos;
}

// Copies the text's plain characters; each code (its backtick at i) goes to `code`, which
// appends what it keeps and answers how many characters the code takes.
template <typename CodeRewriter>
std::string RewriteCodes(std::string_view text, CodeRewriter code) {
  text = CutText(text);
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != kCodeMark) {
      out += text[i++];
      continue;
    }
    i += code(text, i, out);
  }
  return out;
}

}  // namespace

std::string StripCodes(std::string_view text) {
  return RewriteCodes(text, [](std::string_view t, size_t i, std::string&) -> size_t {
    const bool takes_digit =
        i + 1 < t.size() && (t[i + 1] == kBackgroundCode || t[i + 1] == kStripsBackgroundCodeToo);
    return takes_digit ? 3 : 2;
  });
}

std::string FilterCodes(std::string_view text) {
  return RewriteCodes(text, [](std::string_view t, size_t i, std::string& out) -> size_t {
    // A backtick at the very end has no code character and goes alone.
    if (i + 1 < t.size() && IsForegroundCode(t[i + 1])) out.append(t.substr(i, 2));
    return 2;
  });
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
