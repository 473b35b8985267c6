// What the slide blocks of a conversion share: the slide's own keys, the per-slide tables the
// slide end and the end of the conversion read, and the counters that run over the whole show.
// One SlideRun lives in each Conversion; the slide start resets its per-slide parts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/objecttable.h"
#include "engine/core/utils.h"
#include "engine/input/exportpages.h"
#include "engine/slides/animations.h"
#include "engine/slides/options.h"
#include "engine/slides/shapekeys.h"
#include "engine/slides/textblocks.h"
#include "engine/swf/output.h"

namespace driver {

// Per-slide tables hold one entry per slide; later slides are refused (logged once).
inline constexpr uint32_t kSlideTableSize = 1000;
// Background pictures numbered 1 .. 1000 by their file names.
inline constexpr uint32_t kPictureTableSize = 1000;
inline constexpr uint32_t kHotspotTableSize = text::kHotspotTableSize;

// The status bar's depths: the stop bar and the end bar.
inline constexpr int32_t kStopBarDepth = 10003;
inline constexpr int32_t kEndBarDepth = 10002;

// The slide keys (reset at every slide start, except the speed code).
struct SlideSettings {
  uint32_t hyperlinkColor = 0;  // 0x00BBGGRR
  int32_t click = 0;            // SLIDECLICK: the background ends the slide on a click
  double slideTime = 0.0;       // seconds
  int32_t timeGiven = 0;        // SLIDETIME was read
  std::string transition = "None";
  // 1 "Fast", 2 "Medium", 3 "Slow"; carries over to later slides. 0 before the first
  // SLIDESPEED of a conversion: such a slide gets no transition frames.
  int32_t speedCode = 0;
  std::string sound;
  int32_t soundLoop = 0;
  std::string background2;  // the background bitmap before resizing
};

// Frame counters recorded per slide (index slide - 1) and the running sums of the video route.
struct SlideFrameMarks {
  std::vector<uint16_t> slideStartFrame = std::vector<uint16_t>(kSlideTableSize);
  // The counter of the slide's own first frame, where the control bar's slider starts: the single
  // movie's first frame after the slide's transition (a knob let go inside the transition would
  // leave it half drawn, standing), the slide movie's start frame of a divided show.
  std::vector<uint16_t> sliderStartFrame = std::vector<uint16_t>(kSlideTableSize);
  std::vector<uint16_t> mainStartFrame = std::vector<uint16_t>(kSlideTableSize);
  std::vector<uint16_t> aviStopFrame = std::vector<uint16_t>(kSlideTableSize);
  std::vector<uint16_t> aviLoaderStartFrame = std::vector<uint16_t>(kSlideTableSize);
  std::vector<uint16_t> aviLoaderEndFrame = std::vector<uint16_t>(kSlideTableSize);
  std::vector<uint16_t> slideEndFrame = std::vector<uint16_t>(kSlideTableSize);
  // The counter of the frame that closes the slide: the single movie's last frame of the slide,
  // the slide movie's frame that sends the main movie on. Counted from 1 by the players, it is
  // the last frame the control bar's slider reaches: a knob sent past it would move the show on.
  std::vector<uint16_t> sliderEndFrame = std::vector<uint16_t>(kSlideTableSize);
  std::vector<uint16_t> mainEndFrame = std::vector<uint16_t>(kSlideTableSize);
  // The main movie's frame that sets the slide's navigation variables, where an ActionScript 3
  // movie sets its frame range too: loaded ahead (divided), the frame its copy starts to play in,
  // not the one its load starts in while the slide before still plays.
  std::vector<uint16_t> navVariablesFrame = std::vector<uint16_t>(kSlideTableSize);
  int32_t slideFramesBefore = 0;
  int32_t mainFramesBefore = 0;
  // Entry m - 1: the video timeline frame at which movie clip "m<m>" started.
  std::vector<uint32_t> movieStartFrames = std::vector<uint32_t>(kSlideTableSize);
};

// One animation of a build step: its shape pass or its text pass.
struct AnimationEntry {
  uint16_t frameCount = 0;
  uint16_t startOffset = 0;  // step frame at which it starts
  uint32_t objectKey = 0;    // paragraph + 100 x z-order of the animated object
  uint16_t soundNumber = 0;
  uint16_t movieNumber = 0;
  bool entrance = false;  // it brings its object in: the object is hidden before it
};

// A build step: entryCount entries follow the previous step's in the entry list.
struct BuildStep {
  uint16_t entryCount = 0;
  uint8_t onClick = 0;  // the step waits for a click
  uint16_t frameCount = 0;
};

// A hyperlink hot-spot of the slide's texts: an invisible button at a rectangle.
using TextLinkHotspot = text::TextLinkHotspot;

// One text block and one animation of the slide, as the text list (EXTRACONV 1) reads them.
struct TextListText {
  uint32_t zOrder = 0;  // STRINGZORDER
  uint32_t type = 0;    // STRINGTYPE
  std::string text;     // LF at each paragraph end
};
struct TextListAnimation {
  uint32_t zOrder = 0;  // ANIMATIONZORDER
  uint32_t paragraph = 0;
};

// Depths handed to the transition of a slide; a class keeps what it does not set.
struct DepthPlan {
  int32_t newDepth = 5, oldDepth = 3;
  int32_t newDepth2 = 0, oldDepth2 = 0;
  int32_t maskDepth = 4, maskedDepth = 5;
  int32_t maskDepth2 = 0, maskedDepth2 = 0;
  uint16_t maskIdBase = 0, maskIdBase2 = 0;
  // The mask ids would pass 65535: this slide's transition keeps only its time, in blank frames.
  bool maskIdsRefused = false;
};

// One sound of the video's sound track: the work file "%08d.wav" of its number n (entry n - 1).
// Lengths and starts in hundredths of a second.
struct VideoSoundEntry {
  uint32_t length = 0;  // 0: no sound
  uint32_t start = 0;
  uint16_t repeatCount = 0;
  uint16_t repeatInterval = 0;
  uint32_t stopSlide = 0;   // 0: none; else the sound stops after this slide's end
  uint8_t loops = 0;        // 1: repeats until stopSlide ends
  uint32_t playLength = 0;  // computed at the end of the conversion
};
inline constexpr size_t kVideoSoundCount = 1000;

struct SlideRun {
  SlideSettings settings;
  SlideObjectTables tables;
  DepthInUse depths;
  SlideObject scratchBackground;  // the background record wrapped in sprites

  // Entry n - 1: the rectangle shape of background picture n, for reuse on later slides.
  std::vector<int32_t> pictureTable = std::vector<int32_t>(kPictureTableSize);
  // Sizes of earlier pictures the reuse test looked up, by path; a path written is removed.
  std::unordered_map<std::string, int64_t> pictureSizes;
  std::vector<uint16_t> slideEndSpriteIds = std::vector<uint16_t>(kSlideTableSize);
  // Main-movie file offset of each slide's frame-range script (patched at the end).
  std::vector<uint32_t> frameRangeOffsets = std::vector<uint32_t>(kSlideTableSize);
  SlideFrameMarks marks;
  // The video's sounds, and how many numbers were given out (the next number is count + 1).
  std::vector<VideoSoundEntry> videoSounds = std::vector<VideoSoundEntry>(kVideoSoundCount);
  uint32_t videoSoundCount = 0;

  uint32_t stopCount = 0;        // click stops written ("S%d")
  int64_t stopCountOffset = -1;  // main-movie offset of the stop-count script
  uint16_t loaderCount = 0;      // "loader_obj%05d"
  // Holders of slide movies at depths 3 .. 9 and their start-label variables (8 and 9: the
  // ActionScript 1 leads, see leadDepth).
  std::array<std::string, 7> holderNames = {"slide3", "slide4", "slide5", "slide6",
                                            "slide7", "slide8", "slide9"};
  std::array<std::string, 7> startLabelNames = {"startlabel3", "startlabel4", "startlabel5",
                                                "startlabel6", "startlabel7", "startlabel8",
                                                "startlabel9"};
  uint16_t depth3LoaderNumber = 0;
  // The loader of the slide's copy shown by its transition (the last one loaded); 0 none.
  uint16_t readyLoaderNumber = 0;
  // ActionScript 1: the depth of the slide's lead, the copy that plays the slide while the one at
  // depth 6 loads (8 or 9); 0 none.
  int32_t leadDepth = 0;
  // A slide with a transition: the main movie's frame in which the lead starts loading, during
  // the transition (it is waited for after it).
  uint16_t leadLoadFrame = 0;
  // ActionScript 3: the main movie's handler that ends a load's wait is written.
  bool holdHandlerWritten = false;

  uint16_t maskId = 0;                   // the main movie's stage clip rectangle
  uint16_t transparentBackgroundId = 0;  // BACKGROUNDTRANSPARENT 1
  uint16_t backgroundSpriteId = 0;       // single movie: the background record's sprite
  uint16_t backgroundFace = 0;           // the background character the slide's buttons show
  // The step the background button of the slide's first frame goes to (-1 none); the step walk
  // does not write that button again.
  int64_t firstFrameButton = -1;
  uint16_t slideStartSpriteId = 0;
  std::array<uint16_t, kLoadingImageCount> loadingIds{};
  std::vector<std::string> fontLinkNames;

  // Divided output: the current slide movie and the file-name parts of it and the previous one.
  std::string slideMoviePath;
  std::string slideMovieFileName;
  std::string previousSlideMovieFileName;
  bool slideMovieOverLimit = false;
  // ScriptMode 3 slide movie: its AS3 splice point (-1 none) and its first-frame stream
  // ("FRAME1.DAT"), recorded when the slide movie is opened.
  int64_t slideAs3SplicePoint = -1;
  swf::MovieFilePair slideFrame1Stream;

  // Status bar (STATUSBAR 1) of the current movie: the stop bar (depth 10003) and the end bar
  // (10002) with their x scales, as the slide start placed them; a bar not placed is never moved.
  bool stopBarPlaced = false, endBarPlaced = false;
  double stopBarScale = 1.0, endBarScale = 1.0;

  // The slide's page in the web-page export (filelist.xml), found at SLIDENUM for every page
  // reader of the slide. The list is read once per conversion: the export does not change
  // while it runs.
  int32_t pageNumber = 0;
  std::optional<SlidePageList> pageList;
  // Video output: the folder of the captured frames, ending in a separator (first slide).
  std::string videoFrameFolder;

  DepthPlan plan;
  int32_t transitionHandled = 0;
  // SHAPEID of the slide's last shape block (the link-sound finder's marker); set by the shapes.
  uint32_t lastShapeId = 0;
  bool mediaPlayAs3DividedLogged = false;  // the MediaPlay line of ActionScript 3 slide movies
  // Shape media: clip numbers of the conversion ("m%d", "s%d") and the slide's Flash movies.
  uint16_t movieClipCount = 0, soundClipCount = 0;
  uint16_t flashMovieCount = 0;
  bool videoSoundsFullLogged = false;  // the video's sound track is full: said once

  // Timed advance of the slide (SLIDESHOWADVANCEMODE 2).
  double advanceTime = -1.0;
  std::vector<double> clickTimes;

  // Filled by the slide's blocks, read by the slide end.
  std::vector<BuildStep> steps;
  std::vector<AnimationEntry> entries;
  AnimationRun animation;  // the animation blocks
  std::vector<TextLinkHotspot> hotspots;
  // The slide's buttons whose click sound the main movie plays (no button sound of their own).
  std::vector<uint16_t> mainSoundButtons;
  // ActionScript 1: a shape button of the slide jumps through the slide's "%d.END" label (its
  // copy in the transition passes the jump on).
  bool slideEndJumps = false;
  // Divided ActionScript 1: the slide's click jump buttons (character id, nextlabel, the main
  // movie's click sound), which the main movie answers on the copy standing for the transition;
  // a web link (its address) or a button with a click sound alone has an empty label.
  struct ClickJump {
    uint16_t buttonId = 0;
    std::string label, sound, address;
  };
  std::vector<ClickJump> clickJumps;
  AnimScriptRows animScriptRows{};
  std::vector<TextListText> textListTexts;
  std::vector<TextListAnimation> textListAnimations;
  TextFlow text;      // text blocks, their glyph tables and the slide's word and glyph-box tables
  ShapeValues shape;  // the shape block being read
  uint16_t shapeItemCounter = 0;  // shapes numbered for the item list (ITEMINFO 1)

  bool tablesFullLogged = false;  // the over-1000-slides line was written
  // Once-per-conversion lines of what the first frame and the build steps leave out.
  bool animationSoundsMissingLogged = false;
  bool clipActionsMissingLogged = false;
};

// The slide's index into the per-slide tables, or -1 past them (logged once per conversion).
int32_t SlideTableIndex(SlideRun& run, uint32_t slide);

}  // namespace driver
