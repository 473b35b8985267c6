// The video path through the real player: a two-slide deck of 320 x 240 at 15 frames per second
// converted with AVI 1 (framegrab captures the movie, the engine renders the AVI), checked with
// ffprobe and frame by frame against the pictures the grabber saved from the player; the AVI then
// goes through clipencoder into an MP4 of profile entry 3.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/driver/progress.h"
#include "engine/media/xtl.h"
#include "engine/stagebuild.h"
#include "platform/media/video.h"
#include "platform/process.h"
#include "tests/conversion/conversion_util.h"
#include "tests/liveplayer/timed_deck.h"
#include "tests/media/media_util.h"
#include "tests/support/playercheck.h"

namespace video_live {

using conversion_test::Root;

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return -1.0;
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  if (sum == 0.0) return 1000.0;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

// The mean difference of two pictures' grey levels (255 when their sizes differ).
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 255.0;
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<double>(a[i]) - b[i]);
  return sum / static_cast<double>(a.size());
}

// The timeline's pictures (the clips of its first group) in the order they show.
std::vector<media::XtlClip> PictureClips(const media::XtlTimeline& timeline) {
  std::vector<media::XtlClip> clips;
  for (const auto& track : timeline.groups[0].tracks)
    clips.insert(clips.end(), track.begin(), track.end());
  std::sort(clips.begin(), clips.end(),
            [](const media::XtlClip& a, const media::XtlClip& b) { return a.start < b.start; });
  return clips;
}

TEST(VideoLiveTest, TwoSlidesBecomeAnAviOfThePlayersFrames) {
  Root root;
  conversion_test::InstallFixture(root, "single", [](std::vector<std::string>& lines) {
    conversion_test::SetKey(lines, "FPS", "15");
    conversion_test::SetKey(lines, "AVI", "1");
    conversion_test::SetKey(lines, "AVICOMP", "Uncompression");
    conversion_test::SetKey(lines, "INSTALLDIR", std::string(QOV_BINARY_DIR) + "/");
    conversion_test::SetKey(lines, "DEBUG", "1");  // the timeline and pictures stay
  });
  const std::string avi = root / "show.avi";
  ASSERT_EQ(conversion_test::Convert(root, avi, 0, 0), 0) << root.log();

  media::XtlTimeline timeline;
  std::string error;
  ASSERT_TRUE(
      media::ParseXtl(conversion_test::ReadAll(root.work() + "avi/convert.xtl"), timeline, error))
      << error;
  ASSERT_FALSE(timeline.groups.empty());
  const media::XtlGroup& video = timeline.groups[0];
  EXPECT_EQ(video.frameRate, 15.0);
  const int64_t frames = std::llround(timeline.Length() * 15.0);
  ASSERT_GT(frames, 2);
  const std::string streams = media_test::Probe(
      avi, "stream=codec_name,width,height,r_frame_rate,nb_frames:format=duration",
      root / "probe.txt");
  EXPECT_NE(
      streams.find("width=320|height=240|r_frame_rate=15/1|nb_frames=" + std::to_string(frames)),
      std::string::npos)
      << streams;
  char duration[32];
  std::snprintf(duration, sizeof duration, "duration=%.6f", static_cast<double>(frames) / 15.0);
  EXPECT_NE(streams.find(duration), std::string::npos) << streams;

  // Every frame shows the picture the grabber took from the player for it.
  std::vector<std::vector<uint8_t>> aviFrames;
  platform::media::VideoReader reader;
  ASSERT_TRUE(reader.Open(avi));
  platform::media::Picture p;
  while (reader.Next(p, platform::media::Layout::Bgr24TopDown)) aviFrames.push_back(p.pixels);
  ASSERT_EQ(static_cast<int64_t>(aviFrames.size()), frames);
  int checked = 0;
  for (const auto& track : video.tracks) {
    for (const media::XtlClip& clip : track) {
      platform::media::Picture grabbed;
      ASSERT_TRUE(platform::media::ReadPicture(clip.src, 320, 240,
                                               platform::media::Layout::Bgr24TopDown, grabbed));
      const int64_t last = std::llround(clip.stop * 15.0) - 1;
      ASSERT_LT(last, frames);
      EXPECT_GE(Psnr(aviFrames[static_cast<size_t>(last)], grabbed.pixels), 35.0) << clip.src;
      ++checked;
    }
  }
  EXPECT_GE(checked, 2);  // each slide's background at least

  platform::process::Options quiet;
  quiet.stdoutFile = root / "encoder.txt";
  ASSERT_EQ(platform::process::Run({std::string(QOV_BINARY_DIR) + "/clipencoder", avi, "dummy",
                                    root / "show.mp4", "320", "240", "0", ""},
                                   quiet, 60000)
                .exitCode,
            0);
  EXPECT_NE(media_test::Probe(root / "show.mp4", "stream=profile,width,height,r_frame_rate",
                              root / "probe.txt")
                .find("profile=Constrained Baseline|width=320|height=240|r_frame_rate=2997/100"),
            std::string::npos);
}

// The example divided into a main movie and one movie per slide, every slide on a timer of 1 s,
// shrunk to 320 x 180, captured to a timeline: the grabber loads each slide into the main movie's
// holder and steps through its frames. The pictures show slides 1, 2, 3 and 4 in that order, each
// for a while, and the grabber found the holder on every frame it asked for (the slide movie's
// last frame sent the main movie on to the next slide, which loaded other slides into the holders
// under the capture: its picture showed the next slide).
TEST(VideoLiveTest, DividedExampleCapturedSlideAfterSlide) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  Root root;
  conversion_test::InstallExample(
      root, std::string(QOV_BINARY_DIR) + "/", [](std::vector<std::string>& lines) {
        conversion_test::SetKey(lines, "DIVISION", "1");
        conversion_test::SetKey(lines, "AVI", "2");
        conversion_test::SetKey(lines, "SAMPLINGRATE", "22");
        conversion_test::SetKey(lines, "HTML5", "0");
        conversion_test::SetKey(lines, "SIZESCALE", "3334");
        std::erase(lines, std::string("SLIDECLICK:1"));
        std::erase_if(lines, [](const std::string& l) { return l.rfind("SLIDETIME:", 0) == 0; });
        for (int slide = 1; slide <= 4; ++slide) {
          conversion_test::AddSlideLine(lines, slide, "SLIDETIME:1");
        }
      });
  testing::internal::CaptureStderr();
  const int32_t result = conversion_test::Convert(root, root / "show.xtl", 0, 0);
  const std::string grabber = testing::internal::GetCapturedStderr();
  ASSERT_EQ(result, 0) << root.log();
  EXPECT_EQ(grabber.find("the movie stands on"), std::string::npos) << grabber;

  media::XtlTimeline timeline;
  std::string error;
  ASSERT_TRUE(media::ParseXtl(conversion_test::ReadAll(root / "show.xtl"), timeline, error))
      << error;
  ASSERT_FALSE(timeline.groups.empty());
  EXPECT_EQ(timeline.groups[0].width, 320);
  EXPECT_EQ(timeline.groups[0].height, 180);
  const std::vector<media::XtlClip> clips = PictureClips(timeline);

  constexpr int32_t kW = 320, kH = 180;
  std::vector<testsupport::Bitmap> backgrounds(4);
  for (int n = 0; n < 4; ++n) {
    ASSERT_TRUE(testsupport::ReadPicture(std::string(QOV_SOURCE_DIR) +
                                             "/examples/deck/work/bg0000000" +
                                             std::to_string(n + 1) + ".jpg",
                                         kW, kH, backgrounds[n]));
  }
  // Each picture is the slide whose background it comes nearest (text and shapes cover a part of
  // it; a transition's mixed frames come near none); the seconds each slide shows.
  std::vector<int> order;
  std::vector<double> seconds(4, 0.0);
  std::string seen;
  for (const media::XtlClip& clip : clips) {
    testsupport::Bitmap picture;
    ASSERT_TRUE(testsupport::ReadPicture(clip.src, kW, kH, picture)) << clip.src;
    int best = -1;
    double bestDb = 0.0;
    for (int n = 0; n < 4; ++n) {
      const double db = testsupport::Psnr(picture, backgrounds[n]);
      if (db > bestDb) bestDb = db, best = n;
    }
    char line[96];
    std::snprintf(line, sizeof line, "%.2f-%.2f: slide %d at %.1f dB\n", clip.start, clip.stop,
                  best + 1, bestDb);
    seen += line;
    if (bestDb < 18.0) continue;
    if (order.empty() || order.back() != best + 1) order.push_back(best + 1);
    seconds[static_cast<size_t>(best)] += clip.stop - clip.start;
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4})) << seen;
  for (int n = 0; n < 4; ++n) EXPECT_GE(seconds[n], 0.8) << "slide " << n + 1 << "\n" << seen;
}

// The timed deck's first four slides as a video, shrunk to 320 x 180, each standing 1 s: each
// tone starts on the sound track where its slide stands after its transition (within a frame),
// as the movie starts it, and its clip lasts as long as the tone (0.5 s); the video, rendered,
// becomes an MP4 of the profile's 320 x 240 that shows 16:9. One capture of the undivided movie:
// the divided video's capture starts a browser twice for each slide movie.
TEST(VideoLiveTest, TimedDeckTonesStartWithTheirSlides) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  driver::ResetProgressForLoad();
  Root root;
  const std::string install = std::string(QOV_BINARY_DIR) + "/";
  constexpr int kSlides = 4;  // slide 4 has a tone and comes in by a transition
  timed_deck::Write(
      root, false, 0, install,
      {"SIZESCALE:5000", "SLIDETIME:1", "AVI:1", "AVICOMP:Uncompression", "HTML5:0", "DEBUG:1"},
      kSlides);
  const std::string output = root / "show.avi";
  ASSERT_EQ(conversion_test::Convert(root, output, 0, 0), 0) << root.log();
  media::XtlTimeline timeline;
  std::string error;
  ASSERT_TRUE(
      media::ParseXtl(conversion_test::ReadAll(root.work() + "avi/convert.xtl"), timeline, error))
      << error;
  ASSERT_EQ(timeline.groups.size(), 2u);
  EXPECT_EQ(timeline.groups[0].width, 320);
  EXPECT_EQ(timeline.groups[0].height, 180);

  // Where each slide first stands whole on the video's time line.
  const std::vector<media::XtlClip> pictures = PictureClips(timeline);
  double stands[kSlides] = {-1, -1, -1, -1};
  std::string seen;
  for (const media::XtlClip& clip : pictures) {
    testsupport::Bitmap picture;
    ASSERT_TRUE(testsupport::ReadPicture(clip.src, 40, 22, picture)) << clip.src;
    const int slide = timed_deck::SlideShown(picture);
    seen += std::to_string(clip.start) + ":" + std::to_string(slide) + " ";
    if (slide >= 1 && stands[slide - 1] < 0) stands[slide - 1] = clip.start;
  }
  // The sounds in conversion order: slide 1's tone, then slide 4's.
  const auto& sounds = timeline.groups[1].tracks;
  ASSERT_EQ(sounds.size(), 2u);
  for (size_t t = 0; t < 2; ++t) {
    ASSERT_EQ(sounds[t].size(), 1u);
    const media::XtlClip& tone = sounds[t][0];
    const int slide = timed_deck::kToneSlides[t];
    EXPECT_NEAR(tone.start, stands[slide - 1], 1.0 / timed_deck::kFps + 0.005)
        << "tone of slide " << slide << "; pictures " << seen;
    EXPECT_NEAR(tone.stop - tone.start, 0.5, 0.005) << "tone of slide " << slide;
  }
  platform::process::Options quiet;
  quiet.stdoutFile = root / "encoder.txt";
  ASSERT_EQ(platform::process::Run({install + "clipencoder", output, "dummy", root / "show.mp4",
                                    "320", "180", "0", ""},
                                   quiet, 120000)
                .exitCode,
            0);
  EXPECT_NE(media_test::Probe(root / "show.mp4", "stream=width,height,display_aspect_ratio",
                              root / "probe.txt")
                .find("width=320|height=240|display_aspect_ratio=16:9"),
            std::string::npos);

  // At a profile of the AVI's 15 fps (any size above 352 x 288) the MP4 is the AVI frame for
  // frame: as many frames, each nearer to the AVI's frame of its number than to any AVI frame
  // that looks otherwise (a transition's frames, a slide's first frame).
  ASSERT_EQ(platform::process::Run({install + "clipencoder", output, "dummy", root / "frames.mp4",
                                    "640", "360", "0", ""},
                                   quiet, 120000)
                .exitCode,
            0);
  const auto decoded =
      media_test::GreyFrames({output, root / "frames.mp4"}, 64, 36, root / "grey.raw");
  const auto& aviFrames = decoded[0];
  const auto& mp4Frames = decoded[1];
  ASSERT_GT(aviFrames.size(), 45u);
  EXPECT_EQ(mp4Frames.size(), aviFrames.size());
  std::string misplaced;
  for (size_t k = 0; k < std::min(aviFrames.size(), mp4Frames.size()); ++k) {
    const double own = MeanDifference(mp4Frames[k], aviFrames[k]);
    for (size_t j = 0; j < aviFrames.size(); ++j) {
      if (MeanDifference(aviFrames[j], aviFrames[k]) > 3.0 &&
          MeanDifference(mp4Frames[k], aviFrames[j]) <= own) {
        misplaced += " " + std::to_string(k) + " shows " + std::to_string(j) + ";";
        break;
      }
    }
  }
  EXPECT_EQ(misplaced, "");
}

// The processes not yet ended whose environment holds the entry, each as "<pid> <name>".
std::vector<std::string> ProcessesWith(const std::string& entry) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& p : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = p.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string env = '\0' + conversion_test::ReadAll((p.path() / "environ").string());
    if (env.find('\0' + entry + '\0') == std::string::npos) continue;
    const std::string stat = conversion_test::ReadAll((p.path() / "stat").string());
    const size_t close = stat.rfind(") ");
    if (close == std::string::npos || stat[close + 2] == 'Z' || stat[close + 2] == 'X') continue;
    std::string name = conversion_test::ReadAll((p.path() / "comm").string());
    while (!name.empty() && name.back() == '\n') name.pop_back();
    found.push_back(pid + " " + name);
  }
  return found;
}

bool AnyNamed(const std::vector<std::string>& processes, const std::string& prefix) {
  return std::any_of(processes.begin(), processes.end(), [&](const std::string& p) {
    return p.compare(p.find(' ') + 1, prefix.size(), prefix) == 0;
  });
}

// The files and folders below a folder, relative to it.
std::set<std::string> Below(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
    names.insert(std::filesystem::relative(e.path(), folder).string());
  }
  return names;
}

// A video conversion killed while its grabber runs: just started, once its browser is up, and
// while it writes pictures. The grabber, node and the browser end with the conversion (node looks
// for its starter ten times a second; a few seconds are allowed on a busy machine), and deltemp,
// run at once, leaves nothing the conversion made in the work folder (the frame folder, the
// movie), and nothing comes back.
TEST(VideoLiveTest, KilledVideoConversionLeavesNoHelperAndDeltempCleansUp) {
  SKIP_PLAYER_TESTS_UNDER_SANITIZERS();
  const std::string install = std::string(QOV_BINARY_DIR) + "/";
  const struct {
    const char* name;
    std::function<bool(const std::string& mark, const std::string& work)> reached;
  } points[] = {
      {"the grabber starts",
       [](const std::string& mark, const std::string&) {
         return AnyNamed(ProcessesWith(mark), "framegrab");
       }},
      {"the browser is up",
       [](const std::string& mark, const std::string&) {
         return AnyNamed(ProcessesWith(mark), "chrom");
       }},
      {"pictures are written",
       [](const std::string&, const std::string& work) {
         return conversion_test::Exists(work + "avi/temp.jpg") ||
                conversion_test::Exists(work + "avi/temp.bmp");
       }},
  };
  int run = 0;
  for (const auto& point : points) {
    SCOPED_TRACE(point.name);
    driver::ResetProgressForLoad();
    Root root;
    timed_deck::Write(
        root, false, 0, install,
        {"SIZESCALE:5000", "SLIDETIME:1", "AVI:1", "AVICOMP:Uncompression", "HTML5:0"}, 4);
    const std::string description = root.description();
    const std::set<std::string> before = Below(root.work());
    // Every program the conversion starts, and what they start, carries this mark.
    const std::string mark =
        "QOV_KILLED_VIDEO=" + std::to_string(::getpid()) + "." + std::to_string(++run);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::putenv(const_cast<char*>(mark.c_str()));
      stagebuild(description.c_str(), (root / "show.avi").c_str(), 80, 100, 0, 0, 0, 0, 0);
      ::_exit(3);
    }
    bool reached = false;
    int status = 0;
    for (int i = 0; i < 6000 && !reached; ++i) {
      reached = point.reached(mark, root.work());
      if (!reached && ::waitpid(child, &status, WNOHANG) == child) break;
      if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(reached) << "the conversion ended or stood before the point";
    // At once, as a caller cleaning up after the conversion would.
    deltemp(description.c_str());

    // Each helper sees its parent gone within its next look, which a loaded machine delays.
    std::vector<std::string> left = ProcessesWith(mark);
    for (int i = 0; i < 300 && !left.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      left = ProcessesWith(mark);
    }
    EXPECT_TRUE(left.empty()) << "still running: " << conversion_test::Joined(left);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::string> made;
    for (const std::string& name : Below(root.work())) {
      if (before.count(name) == 0) made.push_back(name);
    }
    EXPECT_TRUE(made.empty()) << "left in the work folder: " << conversion_test::Joined(made);
    // A helper that outlived the check goes now, so that it writes into no later test.
    for (const std::string& p : ProcessesWith(mark)) ::kill(std::stoi(p), SIGKILL);
  }
}

}  // namespace video_live
