/*
 * Loads, converts, writes and joins WAV files. One process-wide SoundBuffers object, reached
 * through Sounds(), holds the current sound: ReadWavFile or LoadSource fills it, Convert adds a
 * 16-bit version, WriteWavFile stores it and FreeSoundBuffers empties it. ConvertWavFile and
 * DecodeWavFile run that whole chain and leave the buffers empty, so a caller must be done with
 * its own loaded sound first. Volume scaling, the silent file and the joined HTML5 track work on
 * files directly, without the buffers.
 */
#include "engine/media/wav.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/core/tempfiles.h"
#include "engine/core/utils.h"
#include "engine/core/writefailure.h"
#include "engine/swf/output.h"
#include "platform/media/audio.h"

namespace media {
namespace fs = platform::fs;
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

bool IsValidRate(uint32_t rate) { return rate == 11025 || rate == 22050 || rate == 44100; }

// An 18-byte PCM format record.
std::vector<uint8_t> PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  std::vector<uint8_t> f;
  Put16(f, 1);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, channels * (rate * bits / 8));
  Put16(f, static_cast<uint16_t>(channels * (bits / 8)));
  Put16(f, bits);
  // The length of the extra format data: none follows, but the field brings the record to 18 bytes
  // and the samples to byte 46.
  Put16(f, 0);
  return f;
}

// A fileSize of 0 writes both sizes as 0, for a header that is filled in once the samples are
// there. Otherwise it must be at least 46: a file of 176446 bytes gets RIFF size 176438 and data
// size 176400.
std::vector<uint8_t> HeaderBytes(uint16_t channels, uint32_t rate, uint16_t bits,
                                 uint32_t fileSize) {
  std::vector<uint8_t> h;
  PutId(h, "RIFF");
  Put32(h, fileSize == 0 ? 0 : fileSize - 8);
  PutId(h, "WAVE");
  PutId(h, "fmt ");
  Put32(h, 18);
  const std::vector<uint8_t> f = PcmFormat(channels, rate, bits);
  h.insert(h.end(), f.begin(), f.end());
  PutId(h, "data");
  Put32(h, fileSize == 0 ? 0 : fileSize - kWavHeaderSize);
  return h;
}

bool NamesWav(const std::string& path) { return driver::HasExtension(path, ".wav") != 0; }

bool StartsWithRiff(const std::string& path) {
  fs::File f;
  char id[4] = {};
  return f.Open(path, fs::File::Mode::Read) && f.Read(id, 4) == 4 &&
         std::memcmp(id, "RIFF", 4) == 0;
}

// The source of a conversion: a RIFF file (or any ".wav") must read as a WAV; anything else is
// left to the decoder.
bool LoadSource(const std::string& path) {
  FreeSoundBuffers();
  if (NamesWav(path) || StartsWithRiff(path)) return ReadWavFile(path) == 1;
  if (!fs::IsRegularFile(path)) return false;
  Sounds().sourcePath = path;
  return true;
}

// Decodes from sourcePath, even when ReadWavFile has already loaded the samples, so the file must
// still be there. Returns 0 and leaves the buffers as they were when there is no source path, the
// decoder fails or its result is not mono or stereo.
int32_t Convert(int32_t rate, int32_t channels) {
  SoundBuffers& b = Sounds();
  if (b.sourcePath.empty()) return 0;
  platform::media::PcmAudio pcm;
  if (!platform::media::DecodeAudioFile(b.sourcePath, rate, channels, pcm)) return 0;
  if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate <= 0) return 0;
  // Built from what the decoder reports and not from the arguments, which are 0 when
  // DecodeSoundBuffer or DecodeWavFile started the conversion.
  b.targetFormat =
      PcmFormat(static_cast<uint16_t>(pcm.channels), static_cast<uint32_t>(pcm.rate), 16);
  b.convertedData.resize(pcm.samples.size() * 2);
  for (size_t i = 0; i < pcm.samples.size(); ++i) {
    const uint16_t v = static_cast<uint16_t>(pcm.samples[i]);
    b.convertedData[2 * i] = static_cast<uint8_t>(v);
    b.convertedData[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  b.converted = true;
  return 1;
}

// Gives 0 when the file was written, 1 when the source cannot be read or converted and 2 when the
// write failed. Only 2 is noted here; 1 is left to the caller to log.
int32_t ReadConvertWrite(const std::string& source, const std::string& destination, int32_t rate,
                         int32_t channels) {
  const bool dialog = driver::Settings().SILENTMODE == 0;
  if (dialog) driver::ReportProgressText("SOUND CONVERT");
  int32_t result = 1;
  if (LoadSource(source) && Convert(rate, channels) == 1) {
    result = WriteWavFile(destination) == 1 ? 0 : 2;
    if (result == 2) driver::NoteWriteFailure(destination);
  }
  FreeSoundBuffers();
  if (dialog) driver::ReportProgressText("");
  return result;
}

bool WriteAll(fs::File& f, const std::vector<uint8_t>& bytes) {
  return bytes.empty() || f.Write(bytes.data(), bytes.size());
}

}  // namespace

// Built at the first call. References to the object stay valid when FreeSoundBuffers assigns over
// it, but the sound they showed is gone.
SoundBuffers& Sounds() {
  static SoundBuffers buffers;
  return buffers;
}

bool ParseWaveFormat(const std::vector<uint8_t>& record, WaveFormat& out) {
  if (record.size() < 16) return false;
  const uint8_t* p = record.data();
  out.tag = U16(p);
  out.channels = U16(p + 2);
  out.rate = U32(p + 4);
  out.byteRate = U32(p + 8);
  out.blockAlign = U16(p + 12);
  out.bits = U16(p + 14);
  return true;
}

int32_t ReadWavFile(const std::string& path) {
  FreeSoundBuffers();
  std::string file;
  if (!fs::IsRegularFile(path) || !fs::ReadFile(path, file, platform::media::kMaxPcmBytes + 4096)) {
    return 0;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  const uint64_t size = file.size();
  if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return 0;
  const uint64_t riffEnd = 8 + uint64_t{U32(p + 4)};
  // Bytes after the RIFF size are ignored; a RIFF size larger than the file refuses it.
  if (riffEnd > size) return 0;
  std::vector<uint8_t> format, data;
  bool haveFormat = false, haveData = false;
  uint64_t pos = 12;
  // The first fmt and the first data chunk count, in either order, and the walk ends once both are
  // found, so what follows is not checked. The sums are 64-bit, so a chunk size near 4 GB cannot
  // wrap past the end test.
  while (pos + 8 <= riffEnd && !(haveFormat && haveData)) {
    const uint64_t chunkSize = U32(p + pos + 4);
    const uint64_t body = pos + 8;
    if (body + chunkSize > riffEnd) return 0;  // a chunk past the file's (or RIFF's) end
    if (std::memcmp(p + pos, "fmt ", 4) == 0 && !haveFormat) {
      format.assign(p + body, p + body + chunkSize);
      haveFormat = true;
    } else if (std::memcmp(p + pos, "data", 4) == 0 && !haveData) {
      data.assign(p + body, p + body + chunkSize);
      haveData = true;
    }
    // Chunks are padded to even length: a 5-byte chunk with its body at 20 is followed by one at
    // 26.
    pos = body + chunkSize + (chunkSize & 1);
  }
  WaveFormat f;
  if (!haveFormat || !haveData || !ParseWaveFormat(format, f) || f.channels == 0 ||
      f.blockAlign == 0 || f.rate == 0) {
    return 0;
  }
  SoundBuffers& b = Sounds();
  b.sourcePath = path;
  b.sourceFormat = std::move(format);
  b.sourceData = std::move(data);
  b.converted = false;
  return 1;
}

int32_t WriteWavFile(const std::string& path) {
  const SoundBuffers& b = Sounds();
  const std::vector<uint8_t>& format = b.CurrentFormat();
  const std::vector<uint8_t>& data = b.CurrentData();
  if (format.empty() || format.size() > 0xFFFF || data.size() > 0xFFFFFFFFu - 64) return 0;
  std::vector<uint8_t> head;
  const uint32_t formatPad = format.size() & 1;
  // Padding counts in the RIFF size but not in the chunk's own: 18 format bytes and 1001 data
  // bytes give 4 + 8 + 18 + 8 + 1001 + 1 = 1040.
  const uint64_t riffSize = 4 + 8 + format.size() + formatPad + 8 + data.size() + (data.size() & 1);
  if (riffSize > 0xFFFFFFFFu) return 0;
  PutId(head, "RIFF");
  Put32(head, static_cast<uint32_t>(riffSize));
  PutId(head, "WAVE");
  PutId(head, "fmt ");
  Put32(head, static_cast<uint32_t>(format.size()));
  head.insert(head.end(), format.begin(), format.end());
  if (formatPad) head.push_back(0);
  PutId(head, "data");
  Put32(head, static_cast<uint32_t>(data.size()));
  fs::File f;
  if (!f.Open(path, fs::File::Mode::Write)) return 0;
  const std::vector<uint8_t> pad(data.size() & 1, 0);
  if (!WriteAll(f, head) || !WriteAll(f, data) || !WriteAll(f, pad)) {
    // Closed before the removal, since an open file may refuse deletion, and removed so that no
    // half-written WAV stays.
    f.Close();
    fs::RemoveFile(path);
    return 0;
  }
  return 1;
}

int32_t ConvertSoundBuffer(uint16_t rate, uint16_t channels) {
  // Zero is refused because Convert(0, 0) is the plain decode of DecodeSoundBuffer.
  if (rate == 0 || channels == 0) return 0;
  return Convert(rate, channels);
}

int32_t DecodeSoundBuffer() { return Convert(0, 0); }

int32_t ConvertWavFile(const std::string& source, const std::string& destination, uint16_t rate,
                       uint16_t channels) {
  if (rate == 0 || channels == 0) return 1;
  return ReadConvertWrite(source, destination, rate, channels);
}

int32_t DecodeWavFile(const std::string& source, const std::string& destination) {
  return ReadConvertWrite(source, destination, 0, 0);
}

void FreeSoundBuffers() { Sounds() = SoundBuffers{}; }

// Stricter than ReadWavFile: it accepts just the layout HeaderBytes writes, with an 18-byte format
// record and the data at byte 46, so callers may use fixed offsets. The size test must come first,
// as the fields reach to byte 45. Extra bytes after the data are allowed. format and dataBytes
// count only when the result is true.
bool CheckWavHeader(const uint8_t* h, uint64_t fileSize, WaveFormat& format, uint32_t& dataBytes) {
  if (fileSize < kWavHeaderSize) return false;
  if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0 ||
      std::memcmp(h + 12, "fmt ", 4) != 0 || U32(h + 16) != 18 ||
      std::memcmp(h + 38, "data", 4) != 0) {
    return false;
  }
  format.tag = U16(h + 20);
  format.channels = U16(h + 22);
  format.rate = U32(h + 24);
  format.byteRate = U32(h + 28);
  format.blockAlign = U16(h + 32);
  format.bits = U16(h + 34);
  dataBytes = U32(h + 42);
  return format.tag == 1 && (format.channels == 1 || format.channels == 2) &&
         (format.bits == 8 || format.bits == 16) &&
         format.blockAlign == format.channels * (format.bits / 8) &&
         uint64_t{dataBytes} <= fileSize - kWavHeaderSize;
}

int32_t ScaleWavVolume(const std::string& source, const std::string& destination, int16_t percent) {
  std::string file;
  if (!fs::IsRegularFile(source) || !fs::ReadFile(source, file, platform::media::kMaxPcmBytes)) {
    return 1;
  }
  const auto* h = reinterpret_cast<const uint8_t*>(file.data());
  WaveFormat f;
  uint32_t dataBytes = 0;
  if (!CheckWavHeader(h, file.size(), f, dataBytes)) return 1;
  std::vector<uint8_t> out(h, h + file.size());
  const size_t n = out.size();
  // Covers everything after the header, two bytes at a time: one 16-bit sample or two 8-bit ones.
  // An odd last byte keeps its value.
  for (size_t i = kWavHeaderSize; i + 1 < n; i += 2) {
    if (f.bits == 16) {
      const int32_t sample = static_cast<int16_t>(U16(&out[i]));
      // At 50 percent -1001 becomes -500, as the division cuts toward zero. The product of two
      // 16-bit values fits 32 bits.
      const uint16_t v = static_cast<uint16_t>(sample * percent / 100);
      out[i] = static_cast<uint8_t>(v);
      out[i + 1] = static_cast<uint8_t>(v >> 8);
    } else {
      for (size_t k = i; k < i + 2; ++k) {
        // 8-bit samples are centred on 128, so they are scaled around it: 200 at 50 percent gives
        // 36 + 128 = 164.
        out[k] = static_cast<uint8_t>((static_cast<int32_t>(out[k]) - 128) * percent / 100 + 128);
      }
    }
  }
  fs::File d;
  if (!d.Open(destination, fs::File::Mode::Write)) return 1;
  if (!WriteAll(d, out)) {
    d.Close();
    fs::RemoveFile(destination);
    return 1;
  }
  return 0;
}

int32_t WriteWavHeader(fs::File& file, uint16_t channels, uint32_t rate, uint16_t bits,
                       uint32_t fileSize) {
  const std::vector<uint8_t> h = HeaderBytes(channels, rate, bits, fileSize);
  return file.Seek(0, SEEK_SET) && WriteAll(file, h) ? 0 : 1;
}

int32_t WriteSilentWav(const std::string& path, uint32_t seconds) {
  if (seconds == 0) return 1;
  {
    fs::File f;
    if (!f.Open(path, fs::File::Mode::Write)) return 2;
    if (WriteWavHeader(f, 2, 44100, 16, 0) != 0) return 2;
    const std::vector<uint8_t> second(44100 * 4, 0);
    for (uint32_t s = 0; s < seconds; ++s) {
      if (!WriteAll(f, second)) return 2;
    }
  }
  // Asked after the inner scope has ended the first file object, so that the size covers
  // everything written.
  const int64_t size = fs::FileSize(path);
  fs::File f;
  if (size < 0 || size > 0xFFFFFFFFll || !f.Open(path, fs::File::Mode::ReadWrite)) return 2;
  return WriteWavHeader(f, 2, 44100, 16, static_cast<uint32_t>(size)) == 0 ? 0 : 2;
}

// Returns the seconds added. 0.0 means the file or the arguments were refused and track is
// untouched; -1.0 means the write to track failed.
double AppendWavToTrack(const std::string& path, fs::File& track, uint16_t channels, uint32_t rate,
                        uint16_t bits) {
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || !IsValidRate(rate)) {
    return 0.0;
  }
  std::string file;
  const int64_t size = fs::FileSize(path);
  if (!fs::IsRegularFile(path) || size < 48 ||
      !fs::ReadFile(path, file, platform::media::kMaxPcmBytes)) {
    return 0.0;
  }
  const auto* buf = reinterpret_cast<const uint8_t*>(file.data());
  const uint32_t limit = static_cast<uint32_t>(file.size());
  uint32_t pos = 0;
  const uint32_t riff = swf::ReadBufU32(buf, &pos, limit);
  swf::ReadBufU32(buf, &pos, limit);
  const uint32_t wave = swf::ReadBufU32(buf, &pos, limit);
  const uint32_t fmt = swf::ReadBufU32(buf, &pos, limit);
  const uint32_t formatSize = swf::ReadBufU32(buf, &pos, limit);
  const uint16_t tag = swf::ReadBufU16(buf, &pos, limit);
  const uint16_t srcChannels = swf::ReadBufU16(buf, &pos, limit);
  const uint32_t srcRate = swf::ReadBufU32(buf, &pos, limit);
  swf::ReadBufU32(buf, &pos, limit);
  const uint16_t blockAlign = swf::ReadBufU16(buf, &pos, limit);
  const uint16_t srcBits = swf::ReadBufU16(buf, &pos, limit);
  if (riff != U32(reinterpret_cast<const uint8_t*>("RIFF")) ||
      wave != U32(reinterpret_cast<const uint8_t*>("WAVE")) ||
      fmt != U32(reinterpret_cast<const uint8_t*>("fmt ")) || formatSize < 16 || tag != 1 ||
      !IsValidRate(srcRate) || (srcChannels != 1 && srcChannels != 2) ||
      (srcBits != 8 && srcBits != 16) || blockAlign != srcChannels * (srcBits / 8)) {
    return 0.0;
  }
  // The data chunk is taken to follow the format record directly: with 18 format bytes dataAt is
  // 46 and the size is read at 42.
  const uint64_t dataAt = 20ull + formatSize + 8;
  if (dataAt > limit) return 0.0;
  pos = static_cast<uint32_t>(dataAt - 4);
  const uint32_t dataSize = swf::ReadBufU32(buf, &pos, limit);
  if (uint64_t{dataSize} > limit - dataAt) return 0.0;  // a chunk past the file's end
  const uint32_t frames = dataSize / blockAlign;
  const double length = static_cast<double>(frames) / srcRate;
  uint32_t r = 1, k = 1;
  // The three allowed rates are 1, 2 or 4 times each other, so whole factors are enough. 11025 to
  // 44100 writes each frame four times (r = 4); 44100 to 22050 keeps every second one (k = 2).
  if (rate > srcRate) r = rate / srcRate;
  if (srcRate > rate) k = srcRate / rate;
  const uint64_t outSize = uint64_t{channels} * bits * frames / 8 * r / k;
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(outSize));
  const uint8_t* src = buf + dataAt;
  for (uint32_t i = 0; i < frames; ++i) {
    const uint8_t* fr = src + size_t{i} * blockAlign;
    // Each channel as a 16-bit value (8-bit samples become their high byte, minus 128).
    auto sample = [&](int ch) -> uint16_t {
      if (srcBits == 16) return U16(fr + 2 * ch);
      return static_cast<uint16_t>(static_cast<uint8_t>(fr[ch] - 128) << 8);
    };
    const uint16_t left = sample(0);
    const uint16_t right = srcChannels == 2 ? sample(1) : left;
    if (i % k != 0) continue;
    for (uint32_t rep = 0; rep < r; ++rep) {
      for (int ch = 0; ch < channels; ++ch) {
        // Mono output takes the left channel alone; a mono source has the same value on both
        // sides.
        const uint16_t v = ch == 0 ? left : right;
        if (out.size() + bits / 8 > outSize) break;
        if (bits == 16) {
          Put16(out, v);
        } else {
          // Back to unsigned by flipping the top bit: 200 was read as 72, and 72 becomes 200
          // again.
          out.push_back(static_cast<uint8_t>((v >> 8) ^ 0x80));
        }
      }
    }
  }
  return WriteAll(track, out) ? length : -1.0;
}

// The track is 44100 Hz 16-bit stereo whatever rate says; rate is only checked. Returns 1 for
// refused arguments and 2 when the track file cannot be opened, written or sized.
int32_t BuildHtml5SoundTrack(const std::vector<driver::Html5PlayItem>& playList,
                             const std::string& silencePath, const std::string& outPath,
                             uint32_t rate) {
  if (playList.empty() || outPath.empty() || !IsValidRate(rate)) return 1;
  {
    fs::File out;
    if (!out.Open(outPath, fs::File::Mode::Write)) return 2;
    if (WriteWavHeader(out, 2, 44100, 16, 0) != 0) return 2;
    double position = 0.0;
    std::string& sounds = driver::Settings().Html5SoundList;
    for (const driver::Html5PlayItem& item : playList) {
      // A track cut short by a failed write is not a track: its header would claim the cut size.
      const double length = AppendWavToTrack(item.silent ? silencePath : item.path, out, 2, 44100, 16);
      if (length < 0.0) return 2;
      // Silence moves the clock but gets no entry: half a second of it before a two-second sound
      // gives the times 0.5 and 2.5.
      if (item.silent) {
        position += length;
        continue;
      }
      const double end = position + length;
      sounds +=
          swf::Format("<snd>%d,%d,%.1f,%.1f</snd>\r\n", item.slide, item.number, position, end);
      position = end;
    }
  }
  const int64_t size = fs::FileSize(outPath);
  fs::File out;
  if (size < 0 || size > 0xFFFFFFFFll || !out.Open(outPath, fs::File::Mode::ReadWrite)) return 2;
  return WriteWavHeader(out, 2, 44100, 16, static_cast<uint32_t>(size)) == 0 ? 0 : 2;
}

int32_t AddSoundToPlayList(const std::string& workFolder, const std::string& sourcePath,
                           int32_t divided, uint16_t slideNumber, uint16_t soundNumber) {
  driver::EngineSettings& s = driver::Settings();
  if (s.DisplayListEnabled == 0) return 0;
  const std::string temp = workFolder + "movie44s.wav";
  driver::RegisterTempFile(temp, workFolder);
  fs::RemoveFile(temp);
  const int32_t converted = ConvertWavFile(sourcePath, temp, 44100, 1);
  if (converted != 0) {
    // A write failure was noted by the writer.
    if (converted == 1) driver::LogError("cannot convert the HTML5 sound " + sourcePath);
    return 1;
  }
  // Slide 3 with sound 12 gives 000300000012.wav when divided, else 00000012.wav.
  const std::string name = divided != 0 ? swf::Format("%04d%08d.wav", slideNumber, soundNumber)
                                        : swf::Format("%08d.wav", soundNumber);
  const std::string target = s.Html5FilesFolder + name;
  if (!fs::CopyFile(temp, target, true)) {
    driver::NoteWriteFailure(target);
    return 1;
  }
  // A default item goes in front of the sound. Both are added only after the copy, so a failed one
  // leaves the list unchanged.
  s.Html5PlayList.push_back(driver::Html5PlayItem{});
  s.Html5PlayList.push_back(driver::Html5PlayItem{false, target, slideNumber, soundNumber});
  return 0;
}

}  // namespace media
