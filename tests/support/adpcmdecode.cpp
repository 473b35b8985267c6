/*
 * Decodes mono ADPCM into 16-bit samples and measures how close two runs of samples are.
 * DecodeSwfAdpcm pulls its fields through Bits and keeps a running predictor and step index from
 * one code to the next, so a wrong code shifts what follows until the next packet header sets both
 * anew. Failures come back as text in the result, with no samples when the input is cut short.
 */
#include "tests/support/adpcmdecode.h"

#include <algorithm>
#include <cmath>

namespace swftest {
namespace {

const int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

class Bits {
 public:
  explicit Bits(std::span<const uint8_t> d) : d_(d) {}
  // Takes bits from the top of a byte down. When the data ends early it returns false, with the
  // bits before that already consumed.
  bool Read(int n, uint32_t& v) {
    v = 0;
    for (int i = 0; i < n; ++i) {
      if (pos_ >= d_.size() * 8) return false;
      v = (v << 1) | ((d_[pos_ / 8] >> (7 - pos_ % 8)) & 1);
      ++pos_;
    }
    return true;
  }
  size_t Left() const { return d_.size() * 8 - pos_; }

 private:
  std::span<const uint8_t> d_;
  size_t pos_ = 0;
};

}  // namespace

AdpcmDecoded DecodeSwfAdpcm(std::span<const uint8_t> data, uint32_t samples) {
  AdpcmDecoded out;
  Bits bits(data);
  uint32_t codeSize = 0;
  if (!bits.Read(2, codeSize)) return {{}, "no code size"};
  const int codeBits = static_cast<int>(codeSize) + 2;
  const int signBit = 1 << (codeBits - 1);
  int predictor = 0, index = 0;
  static const int kIndex4[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  static const int kIndex2[2] = {-1, 2};
  static const int kIndex3[4] = {-1, -1, 2, 4};
  static const int kIndex5[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
  // The chosen table has signBit entries, so a code stripped of its sign bit is always a valid
  // index.
  const int* adjust = codeBits == 2   ? kIndex2
                      : codeBits == 3 ? kIndex3
                      : codeBits == 4 ? kIndex4
                                      : kIndex5;
  for (uint32_t i = 0; i < samples; ++i) {
    uint32_t v = 0;
    if (i % 4096 == 0) {
      if (!bits.Read(16, v)) return {{}, "packet header cut at sample " + std::to_string(i)};
      // The cast restores the sign: 0xFFFF becomes -1.
      predictor = static_cast<int16_t>(v);
      if (!bits.Read(6, v)) return {{}, "packet index cut"};
      index = static_cast<int>(v);
      out.samples.push_back(static_cast<int16_t>(predictor));
      continue;
    }
    if (!bits.Read(codeBits, v)) return {{}, "code cut at sample " + std::to_string(i)};
    const int code = static_cast<int>(v);
    const int step = kStepTable[index];
    int diff = 0;
    // With 4-bit codes, step 7 and code 5 add 7 and 7 >> 2 = 1, then 7 >> 3 = 0 below: a
    // difference of 8.
    for (int k = signBit >> 1, s = step; k != 0; k >>= 1, s >>= 1) {
      if (code & k) diff += s;
    }
    diff += step >> (codeBits - 1);
    predictor += (code & signBit) ? -diff : diff;
    predictor = std::clamp(predictor, -32768, 32767);
    // The clamp keeps index within the 89 steps; the 6-bit header value, at most 63, needs none.
    index = std::clamp(index + adjust[code & (signBit - 1)], 0, 88);
    out.samples.push_back(static_cast<int16_t>(predictor));
  }
  if (bits.Left() > 7) out.error = std::to_string(bits.Left()) + " bits left after the samples";
  return out;
}

double SnrDb(std::span<const int16_t> source, std::span<const int16_t> decoded) {
  double signal = 0, noise = 0;
  const size_t n = std::min(source.size(), decoded.size());
  for (size_t i = 0; i < n; ++i) {
    signal += double(source[i]) * source[i];
    const double e = double(source[i]) - decoded[i];
    noise += e * e;
  }
  // Equal runs would divide by zero, so they get a fixed high value.
  if (noise == 0) return 200.0;
  return 10.0 * std::log10(signal / noise);
}

}  // namespace swftest
