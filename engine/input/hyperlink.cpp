/*
 * Rewrites parts of link addresses as ASCII. EncodeHyperlinkUrl picks the route by prefix: a
 * mailto address gets its subject form-encoded, an http or https address is cut into scheme, host
 * and path, and other addresses come back as they are. The host goes label by label through
 * PunycodeEncodeLabel, the path through UTF-8 and then percent-encoding. No state is shared
 * between calls, and a label or path that cannot be converted leaves the original text in place.
 */
#include "engine/input/hyperlink.h"

#include <cstdio>
#include <vector>

#include "engine/core/textconv.h"
#include "engine/input/exportpages.h"

namespace driver {

namespace {

// Punycode parameters (RFC 3492, section 5).
constexpr uint32_t kBase = 36;
constexpr uint32_t kTMin = 1;
constexpr uint32_t kTMax = 26;
constexpr uint32_t kSkew = 38;
constexpr uint32_t kDamp = 700;
constexpr uint32_t kInitialBias = 72;
constexpr uint32_t kInitialN = 0x80;
constexpr char kDelimiter = '-';
constexpr uint32_t kMaxInt = 0xFFFFFFFFu;

char EncodeDigit(uint32_t digit, bool upper) {
  if (digit < 26) return static_cast<char>((upper ? 'A' : 'a') + digit);
  return static_cast<char>('0' + digit - 26);
}

char EncodeBasic(uint32_t codePoint, bool upper) {
  char c = static_cast<char>(codePoint);
  if (upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (!upper && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

// Picks the bias for the next number from the size of the last delta. For a first delta of 745
// with 6 points: 745 / 700 = 1, plus 1 / 6 = 0, so the loop is skipped and the result is 36 * 1 /
// (1 + 38) = 0.
uint32_t Adapt(uint32_t delta, uint32_t numPoints, bool firstTime) {
  delta = firstTime ? delta / kDamp : delta / 2;
  delta += delta / numPoints;
  uint32_t k = 0;
  for (; delta > ((kBase - kTMin) * kTMax) / 2; k += kBase) delta /= kBase - kTMin;
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

}  // namespace

int32_t PunycodeEncode(uint32_t inputLength, const uint32_t* input, const unsigned char* caseFlags,
                       uint32_t& outputLength, char* output) {
  const uint32_t maxOut = outputLength;
  uint32_t out = 0;
  for (uint32_t j = 0; j < inputLength; ++j) {
    if (input[j] >= 0x80) continue;
    // Two free places are asked for, so that the delimiter written after this loop still fits
    // behind the last basic character.
    if (maxOut - out < 2) return kPunycodeBigOutput;
    output[out++] =
        caseFlags ? EncodeBasic(input[j], caseFlags[j] != 0) : static_cast<char>(input[j]);
  }
  const uint32_t basic = out;
  uint32_t handled = out;
  if (basic > 0) output[out++] = kDelimiter;

  uint32_t n = kInitialN;
  uint32_t delta = 0;
  uint32_t bias = kInitialBias;
  while (handled < inputLength) {
    uint32_t m = kMaxInt;
    // Finds the smallest code point not yet handled. One exists as long as handled is below
    // inputLength, so m never stays at a value that was not in the input unnoticed.
    for (uint32_t j = 0; j < inputLength; ++j) {
      if (input[j] >= n && input[j] < m) m = input[j];
    }
    // Tested by division before the multiplication below, which could otherwise wrap around.
    if (m - n > (kMaxInt - delta) / (handled + 1)) return kPunycodeOverflow;
    delta += (m - n) * (handled + 1);
    n = m;
    for (uint32_t j = 0; j < inputLength; ++j) {
      if (input[j] < n && ++delta == 0) return kPunycodeOverflow;
      if (input[j] != n) continue;
      uint32_t q = delta;
      for (uint32_t k = kBase;; k += kBase) {
        if (out >= maxOut) return kPunycodeBigOutput;
        uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
        if (q < t) break;
        output[out++] = EncodeDigit(t + (q - t) % (kBase - t), false);
        q = (q - t) / (kBase - t);
      }
      output[out++] = EncodeDigit(q, caseFlags && caseFlags[j]);
      bias = Adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  // Set on success only; after an error the caller's variable still holds the capacity.
  outputLength = out;
  return kPunycodeSuccess;
}

std::string PunycodeEncodeLabel(const std::string& label) {
  if (label.empty()) return label;
  std::vector<char16_t> wide(label.size() + 1);
  int32_t units = AnsiToUtf16(label.c_str(), wide.data(), static_cast<int32_t>(wide.size()));
  if (units <= 1) return label;
  std::vector<uint32_t> codePoints(wide.begin(), wide.begin() + (units - 1));
  // Zero flags are not the same as null: they make the encoder turn ASCII capitals into small
  // letters.
  std::vector<unsigned char> flags(codePoints.size(), 0);
  char output[1023];
  uint32_t length = sizeof output;
  if (PunycodeEncode(static_cast<uint32_t>(codePoints.size()), codePoints.data(), flags.data(),
                     length, output) != kPunycodeSuccess) {
    return label;
  }
  std::string encoded(output, length);
  // A label of basic characters only ends in the delimiter ("abc" gives "abc-"), whereas an
  // encoded number ends in a letter or digit. The trailing "-" therefore means that nothing needed
  // encoding.
  if (encoded.empty() || encoded.back() == kDelimiter) return label;
  return encoded;
}

std::string EncodeIdnHost(const std::string& host) {
  std::string result;
  for (size_t start = 0;;) {
    // A plain byte search is enough here, as "." is never the trail byte of a CP932 character.
    size_t dot = host.find('.', start);
    std::string label = host.substr(start, dot == std::string::npos ? dot : dot - start);
    std::string encoded = PunycodeEncodeLabel(label);
    result += encoded == label ? label : "xn--" + encoded;
    if (dot == std::string::npos) return result;
    result += '.';
    start = dot + 1;
  }
}

std::string FormEncodeText(const std::string& text) {
  if (text.empty() || text.size() > 256) return {};
  std::string result;
  // Works on bytes, not characters: 0x83 0x41 becomes "%83A", because the second byte is an ASCII
  // letter. "a b&" becomes "a+b%26".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '@' || c == '_') {
      result += static_cast<char>(c);
    } else if (c == ' ') {
      result += '+';
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      result += hex;
    }
  }
  return result;
}

std::string PercentEncodeNonAscii(const char* bytes) {
  std::string result;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); p && *p; ++p) {
    if (*p > 0x7F) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", *p);
      result += hex;
    } else {
      result += static_cast<char>(*p);
    }
  }
  return result;
}

std::string EncodeHyperlinkUrl(const std::string& address) {
  if (address.starts_with("mailto:")) {
    constexpr std::string_view kSubject = "subject=";
    size_t at = pagescan::Find(address, kSubject);
    if (at == std::string::npos) return address;
    std::string encoded = FormEncodeText(address.substr(at + kSubject.size()));
    std::string head = address.substr(0, at);
    // An empty or overlong subject is dropped together with its "subject=", leaving only the text
    // before it.
    return encoded.empty() ? head : head + std::string(kSubject) + encoded;
  }
  if (!address.starts_with("http://") && !address.starts_with("https://")) return address;
  const size_t schemeLength = address[4] == ':' ? 7 : 8;
  size_t slash = address.find('/', schemeLength);
  std::string host =
      address.substr(schemeLength, slash == std::string::npos ? slash : slash - schemeLength);
  std::string path = slash == std::string::npos ? std::string() : address.substr(slash);
  if (!path.empty()) {
    std::vector<char> utf8(4096, 0);
    if (AnsiToUtf8(path.c_str(), utf8.data(), static_cast<int32_t>(utf8.size())) == 0) {
      return address;
    }
    path = PercentEncodeNonAscii(utf8.data());
  }
  return address.substr(0, schemeLength) + EncodeIdnHost(host) + path;
}

std::string GetLinkTarget(const std::string& address, const std::string& target) {
  return address.starts_with("mailto:") ? std::string() : target;
}

}  // namespace driver
