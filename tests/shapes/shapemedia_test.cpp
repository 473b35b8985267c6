// Shape media through whole conversions: a shape's .avi movie becomes a clip sprite of its frames
// with its sound stream (one movie and divided output, its HTML5 MP4), a shape's WAV sound a
// sound clip, and a movie that cannot be decoded leaves no clip; read back with the independent
// decoder and Debian's swfparser.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/media/mp4handoff.h"
#include "engine/slides/conversion.h"
#include "engine/stagebuild.h"
#include "tests/conversion/conversion_util.h"
#include "tests/media/media_util.h"
#include "tests/support/files.h"
#include "tests/support/hexbytes.h"
#include "tests/support/mediafiles.h"
#include "tests/support/swfdecode.h"
#include "tests/support/swfparser.h"

namespace conversion_test {
namespace {

class ShapeMedia : public entry_test::SettingsGuard {};

// A one-second 32 x 24 movie at 12 pictures a second with a 440 Hz mono track, a copy cut short,
// a WAV tone and a background, in a root's work folder; the install folder holds the programs
// the HTML5 video and the shape pictures need.
struct MediaDeck {
  Root root;
  std::string install = root / "install/";

  MediaDeck() {
    const std::string w = root.work();
    std::filesystem::create_directories(install);
    for (const char* program : {"picconv3", "clipencoder"}) {
      std::filesystem::copy_file(std::string(QOV_BINARY_DIR) + "/" + program, install + program);
    }
    WriteAll(install + "vantrelwum.min.js", "// player\n");
    WriteAll(install + "media.css", "/* style */\n");
    EXPECT_TRUE(media_test::Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=12", "-f",
                                    "lavfi", "-i", "sine=frequency=440:sample_rate=22050", "-t",
                                    "1", "-c:v", "mjpeg", "-c:a", "pcm_s16le", "-ac", "1",
                                    w + "clip.avi"}));
    WriteAll(w + "cut.avi", ReadAll(w + "clip.avi").substr(0, 300));
    WriteAll(w + "text.mp4", "not a movie at all");
    mediatest::WritePcmWav(w + "tone.wav", mediatest::Sine(22050, 11025, 440, 12000), 1, 22050,
                           16);
    EXPECT_TRUE(WriteJpeg(w + "bg.jpg", 320, 240, 30, 60, 90));
  }

  void Describe(uint32_t division, bool html5) const { root.Describe(Lines(division, html5)); }

  std::vector<std::string> Lines(uint32_t division, bool html5,
                                 const std::vector<std::string>& extra = {}) const {
    const std::string w = root.work();
    std::vector<std::string> lines = {
        "LANGUAGE:1", "SILENTMODE:1", "LOGFILE:1", "LOGDIR:" + root.logs(),
        "INSTALLDIR:" + install, "TEMPDIR:" + w, "PPTVERSION:140", "FPS:12", "SAMPLINGRATE:22",
        "SIZESCALE:10000", "SIZEWIDTH:320", "SIZEHEIGHT:240",
        std::string("HTML5:") + (html5 ? "1" : "0"), "SLIDECOUNT:2", "DEBUG:0"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    lines.insert(lines.end(), {
        "DIVISION:" + std::to_string(division),
        // Slide 1: the movie, and two that cannot be decoded.
        "SLIDENUM:1", "SLIDETIME:2", "BACKGROUND:" + w + "bg.jpg", "SHAPE:INVISIBLE",
        "SHAPEMOVIE:" + w + "clip.avi", "SHAPEMOVIEPLAYONENTRY:TRUE", "SHAPELEFT:40",
        "SHAPETOP:30", "SHAPEWIDTH:64", "SHAPEHEIGHT:48", "SHAPEZORDER:2", "SHAPEEND",
        "SHAPE:INVISIBLE", "SHAPEMOVIE:" + w + "cut.avi", "SHAPELEFT:200", "SHAPETOP:30",
        "SHAPEWIDTH:64", "SHAPEHEIGHT:48", "SHAPEZORDER:4", "SHAPEEND", "SHAPE:INVISIBLE",
        "SHAPEMOVIE:" + w + "text.mp4", "SHAPELEFT:200", "SHAPETOP:130", "SHAPEWIDTH:64",
        "SHAPEHEIGHT:48", "SHAPEZORDER:6", "SHAPEEND", "SLIDEEND",
        // Slide 2: a sound.
        "SLIDENUM:2", "SLIDETIME:2", "BACKGROUND:" + w + "bg.jpg", "SHAPE:INVISIBLE",
        "SHAPESOUND:" + w + "tone.wav", "SHAPESOUNDPLAYONENTRY:TRUE", "SHAPELEFT:10",
        "SHAPETOP:10", "SHAPEWIDTH:20", "SHAPEHEIGHT:20", "SHAPEZORDER:2", "SHAPEEND",
        "SLIDEEND"});
    return lines;
  }

  int32_t Run(const std::string& movie) const {
    return stagebuild(root.description().c_str(), movie.c_str(), 80, 100, 0, 0, 0, 0, 0);
  }
};

// The clip sprites of a movie with what their timelines hold.
struct Clip {
  uint16_t id = 0, frames = 0;
  int pictures = 0;  // PlaceObject2 of a character inside
  int blocks = 0;    // SoundStreamBlock
  std::string head;  // SoundStreamHead body
};
std::vector<Clip> ClipsOf(const MovieView& view) {
  std::vector<Clip> out;
  for (const swftest::Tag* tag : view.TagsOf(swftest::kTagDefineSprite)) {
    auto s = swftest::DecodeDefineSprite(*tag);
    EXPECT_TRUE(s.ok()) << s.error;
    if (!s.ok()) continue;
    Clip clip;
    clip.id = s.value.id;
    clip.frames = s.value.frameCount;
    for (const swftest::Tag& t : s.value.tags) {
      if (t.code == swftest::kTagSoundStreamHead) clip.head = testsupport::ToHex(t.body);
      if (t.code == swftest::kTagSoundStreamBlock) ++clip.blocks;
      if (t.code == swftest::kTagPlaceObject2) {
        auto p = swftest::DecodePlaceObject2(t, view.movie.header.version);
        if (p.ok() && p.value.hasCharacter) ++clip.pictures;
      }
    }
    if (!clip.head.empty()) out.push_back(clip);
  }
  return out;
}

TEST_F(ShapeMedia, MovieAndSoundShapesBecomeClipSprites) {
  MediaDeck deck;
  deck.Describe(0, true);
  media::Html5VideoCounter() = 0;
  const std::string movie = deck.root / "deck.swf";
  ASSERT_EQ(deck.Run(movie), 0) << deck.root.log();
  const std::string log = deck.root.log();
  const MovieView view = ReadMovie(movie);
  ASSERT_TRUE(view.error.empty()) << view.error;
  EXPECT_TRUE(view.checkError.empty()) << view.checkError;
  ASSERT_TRUE(swftest::SwfParserAvailable());
  const auto parsed = swftest::RunSwfParser(movie);
  EXPECT_TRUE(parsed.ok) << parsed.problem;

  // The movie: 12 JPEG pictures at the box's 64 x 48 shown one a frame, its sound streamed at 22050 Hz
  // (1837 samples a frame: 921-byte blocks); the clip stands at the shape's box.
  const std::vector<Clip> clips = ClipsOf(view);
  ASSERT_EQ(clips.size(), 2u) << log;
  const Clip& video = clips[0];
  EXPECT_EQ(video.head, "0A 1A 2D 07");
  EXPECT_GE(video.frames, 12);
  EXPECT_EQ(video.pictures, 12);
  EXPECT_GE(video.blocks, 11);
  int pictures = 0;
  for (const swftest::Tag* tag : view.TagsOf(swftest::kTagDefineBitsJpeg2)) {
    const JpegSize size = ReadJpegSize(swftest::DecodeDefineBitsJpeg2(*tag).value.image);
    if (size == JpegSize{64, 48}) ++pictures;
  }
  EXPECT_EQ(pictures, 12);
  EXPECT_TRUE(PlacedAt(view, video.id, 40, 30));
  // The sound: half a second, one block a frame, in a clip of its own on slide 2.
  const Clip& sound = clips[1];
  EXPECT_EQ(sound.head, "0A 1A 2D 07");
  EXPECT_EQ(sound.blocks, 6);
  EXPECT_TRUE(PlacedAt(view, sound.id, 10, 10));

  // The cut movie and the text named ".mp4": named in ERRORINFO lines, no clips, no MP4s;
  // nothing left out of the shape media.
  EXPECT_NE(log.find("ERRORINFO:cannot decode the movie " + deck.root.work() + "cut.avi"), npos)
      << log;
  EXPECT_NE(log.find("movie " + deck.root.work() + "text.mp4"), npos) << log;
  EXPECT_FALSE(Exists(deck.root / "deck.html5.files/00000002.mp4"));
  EXPECT_EQ(log.find("left out"), npos) << log;

  // HTML5: the movie as the slide's MP4 and its <video> line.
  const std::string files = deck.root / "deck.html5.files/";
  EXPECT_TRUE(Exists(files + "00000001.mp4")) << log;
  EXPECT_NE(ReadAll(files + "0001.xml").find("<video>00000001.mp4,64,48,40,30</video>"), npos)
      << ReadAll(files + "0001.xml");
}

TEST_F(ShapeMedia, DividedOutputPutsTheClipsInTheSlideMovies) {
  MediaDeck deck;
  deck.Describe(1, false);
  const std::string main = deck.root / "deck.swf";
  ASSERT_EQ(deck.Run(main), 0) << deck.root.log();
  EXPECT_TRUE(ClipsOf(ReadMovie(main)).empty());
  const std::vector<uint16_t> blocks = {12, 6};
  for (int slide = 1; slide <= 2; ++slide) {
    const std::string path = deck.root / ("deck000" + std::to_string(slide) + ".swf");
    const MovieView view = ReadMovie(path);
    ASSERT_TRUE(view.error.empty()) << view.error << deck.root.log();
    const std::vector<Clip> clips = ClipsOf(view);
    ASSERT_EQ(clips.size(), 1u) << path;
    EXPECT_GE(clips[0].blocks + 1, blocks[static_cast<size_t>(slide - 1)]);
    const auto parsed = swftest::RunSwfParser(path);
    EXPECT_TRUE(parsed.ok) << parsed.problem;
  }
}

// A video output lays the movie's track and the shape's sound on its own sound track: each copied
// into the frame folder as the next "%08d.wav" with its length, stopping after its slide.
TEST_F(ShapeMedia, VideoOutputRecordsTheSoundTrackEntries) {
  MediaDeck deck;
  auto c = entry_test::NewConversion(deck.root / "show.avi");
  entry_test::Feed(*c, deck.Lines(0, false, {"AVI:1"}));
  ASSERT_EQ(c->slides.videoSoundCount, 2u) << deck.root.log();
  const driver::VideoSoundEntry& movie = c->slides.videoSounds[0];
  const driver::VideoSoundEntry& sound = c->slides.videoSounds[1];
  EXPECT_EQ(movie.length, 100u);  // 12 frames at 12 fps
  EXPECT_EQ(movie.stopSlide, 1u);
  EXPECT_GE(sound.length, 50u);  // half a second and the encoder's last block
  EXPECT_LE(sound.length, 59u);
  EXPECT_EQ(sound.stopSlide, 2u);
  EXPECT_EQ(sound.repeatCount, 1);
  EXPECT_EQ(c->slides.tables.objects[2].wavNumber, 2);
  for (const char* name : {"00000001.wav", "00000002.wav"}) {
    EXPECT_TRUE(Exists(c->slides.videoFrameFolder + name)) << name;
  }
  EXPECT_EQ(deck.root.log().find("not laid"), npos);
}

}  // namespace
}  // namespace conversion_test
