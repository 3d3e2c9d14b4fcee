#include "util/text.h"

#include <algorithm>

namespace dl {

std::string_view CutText(std::string_view text) {
  return text.substr(0, kMaxTextLength);
}

std::string UpperCase(std::string_view text) {
  std::string s(CutText(text));
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string TrimLeft(std::string_view text) {
  text = CutText(text);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string(text);
  return std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
  std::string s(CutText(text));
  // The first blank always goes; later ones only while more than a lone blank is left.
  if (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s != " " && s.back() == ' ') s.pop_back();
  return s;
}

std::string TrimTrailing(std::string_view text) {
  std::string s(CutText(text));
  while (!s.empty() && static_cast<uint8_t>(s.back()) <= 32) s.pop_back();
  return s;
}

std::string PadRight(std::string_view text, int32_t width) {
  std::string s(CutText(text));
  const size_t target = static_cast<size_t>(std::clamp<int32_t>(width, 0, kMaxTextLength));
  if (s.size() < target) s.append(target - s.size(), ' ');
  return s;
}

std::string ReverseText(std::string_view text) {
  std::string s(CutText(text));
  std::reverse(s.begin(), s.end());
  return s;
}

namespace {

// The trimmed text with one blank appended, so that every word ends at a blank, and where its
// n-th word starts and ends. Found is false when there are fewer than n words.
struct WordSpan {
  std::string line;
  size_t begin = 0;
  size_t end = 0;
  bool found = false;
};

WordSpan FindWord(std::string_view text, int16_t n) {
  WordSpan span;
  span.line = TrimRight(TrimLeft(text)) + " ";
  if (n < 1) return span;
  int16_t count = 0;
  size_t i = 0;
  while (i < span.line.size()) {
    if (span.line[i] == ' ') {
      ++i;
      continue;
    }
    const size_t begin = i;
    while (span.line[i] != ' ') ++i;  // the appended blank ends the last word
    if (++count == n) {
      span.begin = begin;
      span.end = i;
      span.found = true;
      return span;
    }
  }
  return span;
}

}  // namespace

std::string WordAt(std::string_view text, int16_t n) {
  const WordSpan span = FindWord(text, n);
  if (!span.found) return "";
  return span.line.substr(span.begin, span.end - span.begin);
}

std::string WordsFrom(std::string_view text, int16_t n) {
  const WordSpan span = FindWord(text, n);
  if (!span.found) return "";
  return span.line.substr(span.begin, span.line.size() - 1 - span.begin);
}

}  // namespace dl
