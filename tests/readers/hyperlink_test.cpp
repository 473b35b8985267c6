/*
 * Checks how link addresses are turned into URLs. The first tests send whole addresses through
 * EncodeHyperlinkUrl, the next call the smaller helpers whose rules show up in those addresses,
 * such as the 256-character limit of FormEncodeText. The last tests run the Punycode encoder
 * itself, first on the RFC 3492 samples, then at the limits of its buffer and its 32-bit
 * arithmetic. Text goes in as CP932 bytes, except for PunycodeEncode, which takes code points.
 */
#include "engine/input/hyperlink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace driver;

// CP932 texts.
const std::string kNihon = "\x93\xfa\x96\x7b";    // 日本
const std::string kShiryou = "\x8e\x91\x97\xbf";  // 資料

TEST(EncodeHyperlinkUrl, Addresses) {
  struct Case {
    std::string address, expected;
  } cases[] = {
      {"mailto:sales@example.com?subject=Sales report, 2",
       "mailto:sales@example.com?subject=Sales+report%2C+2"},
      {"mailto:a@example.com?cc=b@example.com&subject=a&b=c",
       "mailto:a@example.com?cc=b@example.com&subject=a%26b%3Dc"},
      {"mailto:a@example.com?subject=" + kNihon, "mailto:a@example.com?subject=%93%FA%96%7B"},
      {"mailto:a@example.com", "mailto:a@example.com"},
      {"MAILTO:a@example.com?subject=a b", "MAILTO:a@example.com?subject=a b"},
      {"mailto:a@example.com?subject=" + std::string(300, 'x'), "mailto:a@example.com?"},
      {"mailto:a@example.com?subject=" + std::string(256, 'x'),
       "mailto:a@example.com?subject=" + std::string(256, 'x')},
      {"mailto:a@example.com?subject=", "mailto:a@example.com?"},
      {"http://www.example.com/a b/c.html?x=1&y=(2)",
       "http://www.example.com/a b/c.html?x=1&y=(2)"},
      {"HTTP://" + kNihon + ".jp/", "HTTP://" + kNihon + ".jp/"},
      {"http://" + kNihon + ".jp/", "http://xn--wgv71a.jp/"},
      {"https://www." + kNihon + ".jp", "https://www.xn--wgv71a.jp"},
      {"http://example.com/" + kShiryou + " 1.pdf", "http://example.com/%E8%B3%87%E6%96%99 1.pdf"},
      {"http://a..b/", "http://a..b/"},
      {"ftp://" + kNihon + ".jp/", "ftp://" + kNihon + ".jp/"},
      {"", ""},
  };
  // The encoded bytes differ by place: a subject keeps its CP932 bytes, %93%FA for the first
  // character of kNihon, while a path is converted to UTF-8 first, three bytes for each character
  // of kShiryou. Blanks in a path stay as they are.
  for (const Case& c : cases) EXPECT_EQ(EncodeHyperlinkUrl(c.address), c.expected) << c.address;
}

TEST(EncodeHyperlinkUrl, PathsThatCannotBeConvertedStayWhole) {
  // 4096 bytes of UTF-8 do not fit the buffer with their terminating zero.
  std::string address = "http://" + kNihon + ".jp/" + std::string(4095, 'a');
  // The slash before the run counts as well: 1 + 4095 makes the 4096 bytes that are too many, 1 +
  // 4094 just fits. On failure even the host stays unconverted, so no half-converted address comes
  // out.
  EXPECT_EQ(EncodeHyperlinkUrl(address), address);
  std::string fits = "http://" + kNihon + ".jp/" + std::string(4094, 'a');
  EXPECT_EQ(EncodeHyperlinkUrl(fits), "http://xn--wgv71a.jp/" + std::string(4094, 'a'));
}

TEST(Hyperlink, TargetsAndEncodings) {
  EXPECT_EQ(GetLinkTarget("mailto:a@example.com", "_blank"), "");
  EXPECT_EQ(GetLinkTarget("http://example.com", "_blank"), "_blank");
  EXPECT_EQ(GetLinkTarget("Mailto:a@example.com", "_self"), "_self");

  EXPECT_EQ(FormEncodeText(""), "");
  // A blank becomes +, so a real + has to become %2B to stay distinct. The limit is tight: 257
  // characters give an empty string.
  EXPECT_EQ(FormEncodeText("Az09*-.@_ ~/+"), "Az09*-.@_+%7E%2F%2B");
  EXPECT_EQ(FormEncodeText(std::string(257, 'a')), "");

  EXPECT_EQ(PercentEncodeNonAscii(""), "");
  EXPECT_EQ(PercentEncodeNonAscii("a b\x7f\x80\xff"), "a b\x7f%80%FF");

  // The host function adds xn-- and does so per label, leaving ASCII and empty labels alone.
  // PunycodeEncodeLabel returns its result without that prefix, as the cases below show.
  EXPECT_EQ(EncodeIdnHost(kNihon + ".jp"), "xn--wgv71a.jp");
  EXPECT_EQ(EncodeIdnHost("www." + kNihon + "." + kNihon), "www.xn--wgv71a.xn--wgv71a");
  EXPECT_EQ(EncodeIdnHost(".a."), ".a.");
  EXPECT_EQ(PunycodeEncodeLabel(""), "");
  // A label that is all ASCII comes back as it is, capitals and trailing hyphen included, without
  // the delimiter that PunycodeEncode appends in sample S.
  EXPECT_EQ(PunycodeEncodeLabel("Example"), "Example");
  EXPECT_EQ(PunycodeEncodeLabel("a-"), "a-");
  // Basic code points come first, in lower case, before the delimiter.
  EXPECT_EQ(PunycodeEncodeLabel("MIX" + kNihon + "abc"), "mixabc-rl2mm8f");
  // An output over 1023 characters leaves the label as it was.
  std::string longLabel;
  for (int i = 0; i < 1500; ++i) longLabel += kNihon;
  EXPECT_EQ(PunycodeEncodeLabel(longLabel), longLabel);
  // Text that is not CP932 cannot be converted: unchanged.
  EXPECT_EQ(PunycodeEncodeLabel("\x81"), "\x81");
}

// RFC 3492, section 7.1: the sample strings with their case flags (an upper-case basic code point,
// and the first code point of the Russian sample, are flagged) and the RFC's outputs.
struct Sample {
  char id;
  std::vector<uint32_t> codePoints;
  std::vector<size_t> flaggedNonBasic;
  std::string punycode;
};

// LimitsAreReported takes the entry at index 1 and passes its count as a plain 9, so the position
// and length of sample B must stay as they are.
const Sample kSamples[] = {
    {'A',
     {0x0644, 0x064A, 0x0647, 0x0645, 0x0627, 0x0628, 0x062A, 0x0643, 0x0644, 0x0645, 0x0648,
      0x0634, 0x0639, 0x0631, 0x0628, 0x064A, 0x061F},
     {},
     "egbpdaj6bu4bxfgehfvwxn"},
    {'B',
     {0x4ED6, 0x4EEC, 0x4E3A, 0x4EC0, 0x4E48, 0x4E0D, 0x8BF4, 0x4E2D, 0x6587},
     {},
     "ihqwcrb4cv8a8dqg056pqjye"},
    {'C',
     {0x4ED6, 0x5011, 0x7232, 0x4EC0, 0x9EBD, 0x4E0D, 0x8AAA, 0x4E2D, 0x6587},
     {},
     "ihqwctvzc91f659drss3x8bo0yb"},
    {'D',
     {0x0050, 0x0072, 0x006F, 0x010D, 0x0070, 0x0072, 0x006F, 0x0073, 0x0074, 0x011B, 0x006E,
      0x0065, 0x006D, 0x006C, 0x0075, 0x0076, 0x00ED, 0x010D, 0x0065, 0x0073, 0x006B, 0x0079},
     {},
     "Proprostnemluvesky-uyb24dma41a"},
    {'E',
     {0x05DC, 0x05DE, 0x05D4, 0x05D4, 0x05DD, 0x05E4, 0x05E9, 0x05D5, 0x05D8, 0x05DC, 0x05D0,
      0x05DE, 0x05D3, 0x05D1, 0x05E8, 0x05D9, 0x05DD, 0x05E2, 0x05D1, 0x05E8, 0x05D9, 0x05EA},
     {},
     "4dbcagdahymbxekheh6e0a7fei0b"},
    {'F',
     {0x092F, 0x0939, 0x0932, 0x094B, 0x0917, 0x0939, 0x093F, 0x0928, 0x094D, 0x0926,
      0x0940, 0x0915, 0x094D, 0x092F, 0x094B, 0x0902, 0x0928, 0x0939, 0x0940, 0x0902,
      0x092C, 0x094B, 0x0932, 0x0938, 0x0915, 0x0924, 0x0947, 0x0939, 0x0948, 0x0902},
     {},
     "i1baa7eci9glrd9b2ae1bj0hfcgg6iyaf8o0a1dig0cd"},
    {'G',
     {0x306A, 0x305C, 0x307F, 0x3093, 0x306A, 0x65E5, 0x672C, 0x8A9E, 0x3092, 0x8A71, 0x3057,
      0x3066, 0x304F, 0x308C, 0x306A, 0x3044, 0x306E, 0x304B},
     {},
     "n8jok5ay5dzabd5bym9f0cm5685rrjetr6pdxa"},
    {'H',
     {0xC138, 0xACC4, 0xC758, 0xBAA8, 0xB4E0, 0xC0AC, 0xB78C, 0xB4E4,
      0xC774, 0xD55C, 0xAD6D, 0xC5B4, 0xB97C, 0xC774, 0xD574, 0xD55C,
      0xB2E4, 0xBA74, 0xC5BC, 0xB9C8, 0xB098, 0xC88B, 0xC744, 0xAE4C},
     {},
     "989aomsvi5e83db1d2a355cv1e0vak1dwrv93d5xbh15a0dt30a5jpsd879ccm6fea98c"},
    {'I',
     {0x043F, 0x043E, 0x0447, 0x0435, 0x043C, 0x0443, 0x0436, 0x0435, 0x043E, 0x043D,
      0x0438, 0x043D, 0x0435, 0x0433, 0x043E, 0x0432, 0x043E, 0x0440, 0x044F, 0x0442,
      0x043F, 0x043E, 0x0440, 0x0443, 0x0441, 0x0441, 0x043A, 0x0438},
     {0},
     "b1abfaaepdrnnbgefbaDotcwatmq2g4l"},
    {'J',
     {0x0050, 0x006F, 0x0072, 0x0071, 0x0075, 0x00E9, 0x006E, 0x006F, 0x0070, 0x0075,
      0x0065, 0x0064, 0x0065, 0x006E, 0x0073, 0x0069, 0x006D, 0x0070, 0x006C, 0x0065,
      0x006D, 0x0065, 0x006E, 0x0074, 0x0065, 0x0068, 0x0061, 0x0062, 0x006C, 0x0061,
      0x0072, 0x0065, 0x006E, 0x0045, 0x0073, 0x0070, 0x0061, 0x00F1, 0x006F, 0x006C},
     {},
     "PorqunopuedensimplementehablarenEspaol-fmd56a"},
    {'K',
     {0x0054, 0x1EA1, 0x0069, 0x0073, 0x0061, 0x006F, 0x0068, 0x1ECD, 0x006B, 0x0068, 0x00F4,
      0x006E, 0x0067, 0x0074, 0x0068, 0x1EC3, 0x0063, 0x0068, 0x1EC9, 0x006E, 0x00F3, 0x0069,
      0x0074, 0x0069, 0x1EBF, 0x006E, 0x0067, 0x0056, 0x0069, 0x1EC7, 0x0074},
     {},
     "TisaohkhngthchnitingVit-kjcr8268qyxafd2f1b9g"},
    {'L',
     {0x0033, 0x5E74, 0x0042, 0x7D44, 0x91D1, 0x516B, 0x5148, 0x751F},
     {},
     "3B-ww4c5e180e575a65lsy2b"},
    {'M',
     {0x5B89, 0x5BA4, 0x5948, 0x7F8E, 0x6075, 0x002D, 0x0077, 0x0069,
      0x0074, 0x0068, 0x002D, 0x0053, 0x0055, 0x0050, 0x0045, 0x0052,
      0x002D, 0x004D, 0x004F, 0x004E, 0x004B, 0x0045, 0x0059, 0x0053},
     {},
     "-with-SUPER-MONKEYS-pc58ag80a8qai00g7n9n"},
    {'N',
     {0x0048, 0x0065, 0x006C, 0x006C, 0x006F, 0x002D, 0x0041, 0x006E, 0x006F,
      0x0074, 0x0068, 0x0065, 0x0072, 0x002D, 0x0057, 0x0061, 0x0079, 0x002D,
      0x305D, 0x308C, 0x305E, 0x308C, 0x306E, 0x5834, 0x6240},
     {},
     "Hello-Another-Way--fc4qua05auwb3674vfr0b"},
    {'O',
     {0x3072, 0x3068, 0x3064, 0x5C4B, 0x6839, 0x306E, 0x4E0B, 0x0032},
     {},
     "2-u9tlzr9756bt3uc0v"},
    {'P',
     {0x004D, 0x0061, 0x006A, 0x0069, 0x3067, 0x004B, 0x006F, 0x0069, 0x3059, 0x308B, 0x0035,
      0x79D2, 0x524D},
     {},
     "MajiKoi5-783gue6qz075azm5e"},
    {'Q',
     {0x30D1, 0x30D5, 0x30A3, 0x30FC, 0x0064, 0x0065, 0x30EB, 0x30F3, 0x30D0},
     {},
     "de-jg4avhby1noc0d"},
    {'R', {0x305D, 0x306E, 0x30B9, 0x30D4, 0x30FC, 0x30C9, 0x3067}, {}, "d9juau41awczczp"},
    {'S',
     {0x002D, 0x003E, 0x0020, 0x0024, 0x0031, 0x002E, 0x0030, 0x0030, 0x0020, 0x003C, 0x002D},
     {},
     "-> $1.00 <--"},
};

TEST(PunycodeEncode, Rfc3492SampleStrings) {
  for (const Sample& s : kSamples) {
    std::vector<unsigned char> flags(s.codePoints.size(), 0);
    for (size_t i = 0; i < s.codePoints.size(); ++i) {
      flags[i] = s.codePoints[i] >= 'A' && s.codePoints[i] <= 'Z';
    }
    for (size_t i : s.flaggedNonBasic) flags[i] = 1;
    char output[256];
    // Holds the buffer size going in and the number of characters written coming out, so it has to
    // be set again before the second call.
    uint32_t length = sizeof output;
    ASSERT_EQ(PunycodeEncode(static_cast<uint32_t>(s.codePoints.size()), s.codePoints.data(),
                             flags.data(), length, output),
              kPunycodeSuccess)
        << s.id;
    EXPECT_EQ(std::string(output, length), s.punycode) << s.id;

    // With every flag clear the same digits come out in lower case.
    std::vector<unsigned char> clear(s.codePoints.size(), 0);
    length = sizeof output;
    ASSERT_EQ(PunycodeEncode(static_cast<uint32_t>(s.codePoints.size()), s.codePoints.data(),
                             clear.data(), length, output),
              kPunycodeSuccess);
    // The whole expected string is lowered, basic letters included: a clear flag forces lower case
    // on them as well.
    std::string lower = s.punycode;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(std::string(output, length), lower) << s.id;
  }
}

TEST(PunycodeEncode, LimitsAreReported) {
  const Sample& b = kSamples[1];
  char output[32];
  // Exactly long enough, and one character short.
  uint32_t length = static_cast<uint32_t>(b.punycode.size());
  // Sample B needs 24 characters. A length of 24 is enough because no terminating zero is counted;
  // 23 is too short. The flags may be null.
  EXPECT_EQ(PunycodeEncode(9, b.codePoints.data(), nullptr, length, output), kPunycodeSuccess);
  EXPECT_EQ(length, b.punycode.size());
  length = static_cast<uint32_t>(b.punycode.size()) - 1;
  EXPECT_EQ(PunycodeEncode(9, b.codePoints.data(), nullptr, length, output), kPunycodeBigOutput);
  const uint32_t basic[] = {'a', 'b'};
  length = 2;  // no room left for the delimiter
  EXPECT_EQ(PunycodeEncode(2, basic, nullptr, length, output), kPunycodeBigOutput);
  // After 0x80 the encoder has to advance from 0x81 to 0xFFFFFFFF, and that distance is multiplied
  // by the handled characters plus one, here 2. Twice 0xFFFFFF7E does not fit 32 bits, so the call
  // has to report an overflow instead of wrapping.
  const uint32_t huge[] = {0x80, 0xFFFFFFFFu};
  length = sizeof output;
  EXPECT_EQ(PunycodeEncode(2, huge, nullptr, length, output), kPunycodeOverflow);
}

}  // namespace
