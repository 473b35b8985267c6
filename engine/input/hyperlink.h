// Link addresses made safe for the player: the subject of an e-mail link form-encoded; in a web
// link the host name in its ASCII form (Punycode labels with "xn--") and the path's non-ASCII bytes
// percent-encoded after conversion to UTF-8. Texts are ANSI (CP932) in and out.
#pragma once

#include <cstdint>
#include <string>

namespace driver {

std::string EncodeHyperlinkUrl(const std::string& address);
// "" for an e-mail address, else target.
std::string GetLinkTarget(const std::string& address, const std::string& target);
// Form encoding of an e-mail subject; "" for an empty text or one over 256 bytes.
std::string FormEncodeText(const std::string& text);
// Bytes above 0x7F as "%XX" (bytes up to the first zero).
std::string PercentEncodeNonAscii(const char* bytes);
std::string EncodeIdnHost(const std::string& host);
// A label in Punycode (without "xn--"); the label unchanged when it is all ASCII or cannot be
// encoded.
std::string PunycodeEncodeLabel(const std::string& label);

// Results of PunycodeEncode.
constexpr int32_t kPunycodeSuccess = 0;
constexpr int32_t kPunycodeBigOutput = 2;
constexpr int32_t kPunycodeOverflow = 3;
// RFC 3492 encoder. caseFlags may be null (basic code points copied as they are); else a set flag
// asks for upper case. outputLength: capacity in, characters written out (no terminating zero).
int32_t PunycodeEncode(uint32_t inputLength, const uint32_t* input, const unsigned char* caseFlags,
                       uint32_t& outputLength, char* output);

}  // namespace driver
