#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/media/audioextract.h"
#include "engine/media/soundtags.h"
#include "engine/media/wav.h"
#include "engine/swf/displaylist.h"
#include "tests/support/adpcmdecode.h"
#include "tests/support/files.h"
#include "tests/support/mediafiles.h"
#include "tests/support/swfdecode.h"
#include "tests/support/workfolder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace {

using testsupport::ReadAll;
using testsupport::ReadBytes;

// FFmpeg's adpcm_swf decoder over one packet (a DefineSound's data or one stream block).
std::vector<int16_t> FfmpegSwfAdpcm(const std::vector<uint8_t>& data, int rate) {
  std::vector<int16_t> out;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_SWF);
  if (codec == nullptr) return out;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->sample_rate = rate;
  av_channel_layout_default(&ctx->ch_layout, 1);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (avcodec_open2(ctx, codec, nullptr) == 0 &&
      av_new_packet(pkt, static_cast<int>(data.size())) == 0) {
    std::copy(data.begin(), data.end(), pkt->data);
    avcodec_send_packet(ctx, pkt);
    while (avcodec_receive_frame(ctx, frame) == 0) {
      const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
      out.insert(out.end(), s, s + frame->nb_samples);
    }
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return out;
}

class SoundTest : public testsupport::WorkFolderTest {
 protected:
  // The tags of a movie pair written by body(pair).
  template <class Body>
  std::vector<swftest::Tag> Tags(Body body) {
    const std::string path = folder_ + "tags.dat";
    {
      swf::MovieFilePair pair = swf::CreateMovieFilePair(path);
      body(pair);
      swf::WriteEndTag(pair);
      swf::CloseMovieFilePair(pair);
    }
    const auto tags = swftest::ParseTags(ReadBytes(path));
    EXPECT_TRUE(tags.ok()) << tags.error;
    return tags.value;
  }
};

TEST(SoundTagSizes, WorkedValues) {
  EXPECT_EQ(media::AdpcmDataBytes(5600), 2805u);  // 100 samples at 11025 after 5500 of silence
  EXPECT_EQ(media::SilenceSamples(11025) + 100, 5600u);
  struct Block {
    uint32_t samples, bytes;
  };
  for (Block b :
       {Block{1764, 885}, {3675, 1840}, {4096, 2051}, {4097, 2054}, {4410, 2210}, {7350, 3680}}) {
    EXPECT_EQ(media::AdpcmBlockBytes(b.samples), b.bytes) << b.samples;
  }
  EXPECT_EQ(media::DefineSoundFormatByte(11025), 22);
  EXPECT_EQ(media::DefineSoundFormatByte(22050), 26);
  EXPECT_EQ(media::DefineSoundFormatByte(44100), 30);
  EXPECT_EQ(media::DefineSoundFormatByte(8000), 0);
}

TEST(SoundTagSizes, SteepFirstDifferenceCapsTheIndexAt63) {
  swf::Bytes out;
  swf::BitWriterState bits;
  media::AdpcmEncoder e;
  media::WriteAdpcmPacketHeader(out, bits, e, 0, 20000);
  EXPECT_EQ(e.index, 63);
  media::WriteAdpcmPacketHeader(out, bits, e, 100, 100);
  EXPECT_EQ(e.index, 0);
}

TEST_F(SoundTest, DefineSoundOfAHundredSamples) {
  mediatest::WritePcmWav(folder_ + "a.wav", std::vector<int16_t>(100, 1000), 1, 11025, 16);
  ASSERT_EQ(media::ReadWavFile(folder_ + "a.wav"), 1);
  int32_t count = 0;
  auto tags =
      Tags([&](swf::MovieFilePair& p) { count = media::WriteDefineSoundAdpcm(p, 11025, 5); });
  media::FreeSoundBuffers();
  EXPECT_EQ(count, 5600);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].length, 2812u);
  EXPECT_EQ(tags[0].headerSize, 6);
  auto d = swftest::DecodeDefineSound(tags[0]);
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.value.id, 5);
  EXPECT_EQ(d.value.sampleCount, 5600u);
  // The first packet starts in the silence: sample 0, index 0 (after the 2-bit code size).
  EXPECT_EQ(d.value.data[0], 0x80);
  EXPECT_EQ(d.value.data[1], 0x00);
  EXPECT_EQ(d.value.data[2] & 0x3F, 0x00);
}

TEST_F(SoundTest, StartSoundsAndTheirDisplayLines) {
  driver::Settings().DisplayListEnabled = 1;
  const std::string path = folder_ + "start.dat";
  {
    swf::MovieFilePair pair = swf::CreateMovieFilePair(path);
    EXPECT_EQ(media::WriteStartSoundLooped(pair, 7), 0);
    EXPECT_EQ(media::WriteStartSound(pair, 7), 0);
    EXPECT_EQ(media::WriteStartSoundNoMultiple(pair, 7), 0);
    swf::CloseMovieFilePair(pair);
  }
  driver::Settings().DisplayListEnabled = 0;
  EXPECT_EQ(ReadBytes(path),
            (std::vector<uint8_t>{0xC5, 0x03, 0x07, 0x00, 0x14, 0xFF, 0xFF, 0xC3, 0x03, 0x07, 0x00,
                                  0x00, 0xC3, 0x03, 0x07, 0x00, 0x10}));
  EXPECT_EQ(ReadAll(path + ".xml"),
            "<act>startsound,7,1,1</act>\r\n<act>startsound,7,0,0</act>\r\n"
            "<act>startsound,7,1,0</act>\r\n");
}

// A 440 Hz sine as a DefineSound and as stream blocks decodes back to the source.
TEST_F(SoundTest, SineRoundTripsThroughBothDecoders) {
  const std::vector<int16_t> sine = mediatest::Sine(22050, 22050, 440, 12000);
  mediatest::WritePcmWav(folder_ + "sine.wav", sine, 1, 22050, 16);
  ASSERT_EQ(media::ReadWavFile(folder_ + "sine.wav"), 1);
  auto tags = Tags([&](swf::MovieFilePair& p) { media::WriteDefineSoundAdpcm(p, 22050, 1); });
  media::FreeSoundBuffers();
  auto d = swftest::DecodeDefineSound(tags[0]);
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.value.sampleCount, 11000u + 22050u);
  std::vector<int16_t> source(11000, 0);
  source.insert(source.end(), sine.begin(), sine.end());
  const auto ours = swftest::DecodeSwfAdpcm(d.value.data, d.value.sampleCount);
  ASSERT_TRUE(ours.error.empty()) << ours.error;
  EXPECT_GE(swftest::SnrDb(source, ours.samples), 35.0);
  const auto theirs = FfmpegSwfAdpcm(d.value.data, 22050);
  ASSERT_GE(theirs.size(), source.size());
  EXPECT_GE(swftest::SnrDb(source, theirs), 35.0);

  // Stream blocks of 1837 samples (22050 Hz at 12 frames per second).
  const uint16_t s = 1837;
  const uint32_t n =
      media::EncodeWavToAdpcmStream(folder_ + "sine.wav", folder_ + "stream.dat", s, folder_);
  ASSERT_EQ(n, 22050u);
  const std::vector<uint8_t> stream = ReadBytes(folder_ + "stream.dat");
  std::vector<int16_t> ourStream, theirStream;
  size_t at = 0;
  for (uint32_t first = 0; first < n; first += s) {
    const uint32_t k = std::min<uint32_t>(s, n - first);
    const uint32_t bytes = media::AdpcmBlockBytes(k);
    ASSERT_LE(at + bytes, stream.size());
    const std::vector<uint8_t> block(stream.begin() + at, stream.begin() + at + bytes);
    at += bytes;
    const auto b = swftest::DecodeSwfAdpcm(block, k);
    ASSERT_TRUE(b.error.empty()) << b.error;
    ourStream.insert(ourStream.end(), b.samples.begin(), b.samples.end());
    const auto f = FfmpegSwfAdpcm(block, 22050);
    theirStream.insert(theirStream.end(), f.begin(), f.begin() + std::min<size_t>(k, f.size()));
  }
  EXPECT_EQ(at, stream.size());
  EXPECT_GE(swftest::SnrDb(sine, ourStream), 35.0);
  EXPECT_GE(swftest::SnrDb(sine, theirStream), 35.0);
}

TEST_F(SoundTest, LongBlockCarriesASecondPacketHeader) {
  const std::vector<int16_t> sine = mediatest::Sine(44100, 7350, 440, 12000);
  mediatest::WritePcmWav(folder_ + "l.wav", sine, 1, 44100, 16);
  ASSERT_EQ(media::EncodeWavToAdpcmStream(folder_ + "l.wav", folder_ + "l.dat", 7350, folder_),
            7350u);
  const std::vector<uint8_t> block = ReadBytes(folder_ + "l.dat");
  ASSERT_EQ(block.size(), media::AdpcmBlockBytes(7350));
  const auto d = swftest::DecodeSwfAdpcm(block, 7350);
  ASSERT_TRUE(d.error.empty()) << d.error;
  EXPECT_GE(swftest::SnrDb(sine, d.samples), 35.0);
}

TEST_F(SoundTest, VolumeScaling) {
  mediatest::WritePcmWav(folder_ + "v.wav", {-3, 20000, 7}, 1, 22050, 16);
  ASSERT_EQ(media::ScaleWavVolume(folder_ + "v.wav", folder_ + "h.wav", 50), 0);
  ASSERT_EQ(media::ScaleWavVolume(folder_ + "v.wav", folder_ + "d.wav", 200), 0);
  const auto half = ReadBytes(folder_ + "h.wav"), twice = ReadBytes(folder_ + "d.wav");
  ASSERT_EQ(half.size(), 52u);
  EXPECT_EQ(int16_t(half[46] | half[47] << 8), -1);
  EXPECT_EQ(int16_t(half[48] | half[49] << 8), 10000);
  EXPECT_EQ(int16_t(twice[48] | twice[49] << 8), -25536);
  // Not a WAV of this engine: refused, nothing written.
  testsupport::WriteAll(folder_ + "bad.wav", std::string(60, 'x'));
  EXPECT_EQ(media::ScaleWavVolume(folder_ + "bad.wav", folder_ + "b2.wav", 50), 1);
  EXPECT_FALSE(testsupport::Exists(folder_ + "b2.wav"));
}

TEST_F(SoundTest, SilenceAndTheHtml5SoundTrack) {
  EXPECT_EQ(media::WriteSilentWav(folder_ + "none.wav", 0), 1);
  EXPECT_FALSE(testsupport::Exists(folder_ + "none.wav"));
  ASSERT_EQ(media::WriteSilentWav(folder_ + "silent.wav", 5), 0);
  EXPECT_EQ(ReadBytes(folder_ + "silent.wav").size(), 882046u);

  // 2.5 s of 22050 Hz 8-bit mono: every frame twice, both channels, samples as high bytes.
  mediatest::WritePcmWav(folder_ + "s.wav", mediatest::Sine(22050, 55125, 440, 12000), 1, 22050, 8);
  driver::Settings().Html5SoundList.clear();
  std::vector<driver::Html5PlayItem> list = {
      {}, {false, folder_ + "s.wav", 1, 1}, {}, {false, folder_ + "missing.wav", 2, 3}, {}};
  ASSERT_EQ(media::BuildHtml5SoundTrack(list, folder_ + "silent.wav", folder_ + "1.wav", 44100), 0);
  EXPECT_EQ(driver::Settings().Html5SoundList,
            "<snd>1,1,5.0,7.5</snd>\r\n<snd>2,3,12.5,12.5</snd>\r\n");
  const auto track = ReadBytes(folder_ + "1.wav");
  ASSERT_EQ(track.size(), 46u + 3 * 882000u + 55125u * 2 * 4);
  const auto src = ReadBytes(folder_ + "s.wav");
  const size_t at = 46 + 882000 + 4 * 2 * 1000;  // source frame 1000
  for (size_t k : {at, at + 4}) {
    EXPECT_EQ(track[k], 0);
    EXPECT_EQ(track[k + 1], uint8_t(src[46 + 1000] - 128));
    EXPECT_EQ(track[k + 3], track[k + 1]);
  }
  EXPECT_EQ(media::BuildHtml5SoundTrack({}, folder_ + "silent.wav", folder_ + "x.wav", 44100), 1);
  EXPECT_EQ(media::BuildHtml5SoundTrack(list, folder_ + "silent.wav", folder_ + "x.wav", 8000), 1);
}

TEST_F(SoundTest, BrokenWavFilesAreRefused) {
  std::string good =
      ReadAll((mediatest::WritePcmWav(folder_ + "g.wav", std::vector<int16_t>(64, 9), 1, 22050, 16),
               folder_ + "g.wav"));
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string zeroAlign = good;
  zeroAlign[32] = 0;
  std::string threeChannels = good;
  threeChannels[22] = 3;
  const std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() - 10)},
      {"garbage", std::string(200, '\x5A')},
      {"block align 0", zeroAlign},
      {"three channels", threeChannels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_ + "c.wav";
    testsupport::WriteAll(path, c.bytes);
    platform::fs::File track;
    ASSERT_TRUE(track.Open(folder_ + "t.raw", platform::fs::File::Mode::Write));
    EXPECT_EQ(media::AppendWavToTrack(path, track, 2, 44100, 16), 0.0);
    EXPECT_EQ(media::ConvertWavFile(path, folder_ + "o.wav", 22050, 1), 1);
  }
  testsupport::WriteAll(folder_ + "fake.mp3", std::string(3000, '\x11'));
  EXPECT_EQ(media::DecodeWavFile(folder_ + "fake.mp3", folder_ + "o.wav"), 1);
  EXPECT_EQ(media::ExtractMovieAudio(folder_ + "fake.mp3", folder_ + "movie.wav", folder_), 0u);
  EXPECT_EQ(media::ExtractMovieAudio(folder_ + "clip.gif", folder_ + "movie.wav", folder_), 0u);
}

// Sounds of other codecs and containers are read through the decoder at any rate.
TEST_F(SoundTest, OtherCodecsConvertToMonoPcm) {
  struct Case {
    const char* encoder;
    const char* container;
    const char* name;
  };
  for (Case c : {Case{"adpcm_ima_wav", "wav", "ima.wav"},
                 {"pcm_mulaw", "wav", "ulaw.wav"},
                 {"libmp3lame", "mp3", "s.mp3"},
                 {"wmav2", "asf", "s.wma"}}) {
    SCOPED_TRACE(c.name);
    const std::string src = folder_ + c.name;
    ASSERT_TRUE(mediatest::EncodeSine(src, c.encoder, c.container, 22050, 1.0, 440, 12000));
    ASSERT_EQ(media::ConvertWavFile(src, folder_ + "out.wav", 11025, 1), 0);
    ASSERT_EQ(media::ReadWavFile(folder_ + "out.wav"), 1);
    media::WaveFormat f;
    ASSERT_TRUE(media::ParseWaveFormat(media::Sounds().CurrentFormat(), f));
    EXPECT_EQ(f.rate, 11025u);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.bits, 16);
    EXPECT_NEAR(double(media::Sounds().CurrentData().size()) / 2, 11025.0, 2000.0);
    media::FreeSoundBuffers();
  }
}

TEST_F(SoundTest, MovieSoundTrackOutOfAnAvi) {
  ASSERT_TRUE(mediatest::EncodeSine(folder_ + "m.avi", "pcm_s16le", "avi", 22050, 5.0, 440, 8000));
  EXPECT_EQ(media::ExtractMovieAudio(folder_ + "m.avi", folder_ + "movie.wav", folder_), 220500u);
  EXPECT_EQ(ReadBytes(folder_ + "movie.wav").size(), 220546u);
}

TEST_F(SoundTest, PlayListItemsAreRecords) {
  driver::Settings().DisplayListEnabled = 1;
  const std::string html5 = folder_ + "a,b;c/";
  ASSERT_TRUE(platform::fs::MakeDir(html5));
  driver::Settings().Html5FilesFolder = html5;
  driver::Settings().Html5PlayList.clear();
  mediatest::WritePcmWav(folder_ + "p.wav", mediatest::Sine(11025, 11025, 440, 9000), 1, 11025, 16);
  EXPECT_EQ(media::AddSoundToPlayList(folder_, folder_ + "p.wav", 1, 3, 12), 0);
  EXPECT_EQ(media::AddSoundToPlayList(folder_, folder_ + "nothing.wav", 1, 3, 13), 1);
  const auto& list = driver::Settings().Html5PlayList;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].silent);
  EXPECT_EQ(list[1].path, html5 + "000300000012.wav");
  EXPECT_EQ(list[1].slide, 3);
  EXPECT_EQ(list[1].number, 12);
  EXPECT_EQ(ReadBytes(list[1].path).size(), 46u + 44100u * 2);
}

}  // namespace
