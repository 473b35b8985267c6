/*
 * Converts between byte vectors and the hex notation used in tests, scanning the text once from
 * left to right.
 */
#include "tests/support/hexbytes.h"

#include <cctype>
#include <cstdio>

namespace testsupport {

// A waiting digit survives separators and quoted runs: "9 6" gives 96, and "9'a'6" gives 61 96.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  std::string pending;  // a first digit waiting for its second
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      const size_t end = text.find('\'', i + 1);
      // Without a closing quote the run reaches to the end of the text.
      const size_t stop = end == std::string::npos ? text.size() : end;
      out.insert(out.end(), text.begin() + static_cast<std::ptrdiff_t>(i + 1),
                 text.begin() + static_cast<std::ptrdiff_t>(stop));
      // Leaves i on the closing quote, so the loop's ++i passes it and it does not open a new run.
      i = stop;
    } else if (std::isxdigit(static_cast<unsigned char>(c))) {
      pending += c;
      if (pending.size() == 2) {
        out.push_back(static_cast<uint8_t>(std::stoul(pending, nullptr, 16)));
        pending.clear();
      }
    }
  }
  return out;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    if (i != 0) out += ' ';
    out += buf;
  }
  return out;
}

}  // namespace testsupport
