/*
 * Collects the animation records of a slide description and turns each block into playable data.
 * The key handlers store one value at a time in a shared set of values, and the handler for the
 * end key reads the whole set, sends a request to the effect dispatcher and fills two table
 * entries, one for the shape pass and one for the text pass. Those entries belong to a build step,
 * whose length grows to cover them. A block must open with its number, because that handler clears
 * values left by the block before. The per-slide counters live in the run and are reset by
 * StartSlideAnimations before a new slide's blocks.
 */
#include "engine/slides/animations.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/assembly/fragments.h"
#include "engine/assembly/picconvert.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/progresshooks.h"
#include "engine/core/utils.h"
#include "engine/effects/dispatcher.h"
#include "engine/effects/frame.h"
#include "engine/effects/table.h"
#include "engine/effects/textunits.h"
#include "engine/input/descriptionlines.h"
#include "engine/input/effectinterval.h"
#include "engine/input/exportpages.h"
#include "engine/media/soundtags.h"
#include "engine/slides/conversion.h"
#include "engine/slides/slidesound.h"

namespace driver {
namespace {

using pagescan::TruncateToInt32;

AnimationRun& Anim(Conversion& c) { return c.slides.animation; }
AnimationValues& Values(Conversion& c) { return c.slides.animation.values; }
// Inside the bracket of records before the shapes nothing of an animation is acted on.
bool Skipped(Conversion& c) { return Anim(c).beforeShapes; }

// The result is scaled so that twelve times it is a number of movie frames. At 24 frames a second
// the text "2" gives 2 * 24 / 12 = 4.0, and 4.0 * 12 is 48 frames. Durations and delays are both
// kept in this unit.
double Seconds(Conversion& c, const std::string& v) {
  return pagescan::ReadDecimal(v) * c.header.fps / 12.0;
}

// A frame count kept in 16 bits: negative counts give 0, larger ones stop at 65535.
uint16_t Frames(double value) {
  // The limits come before the cast because a cast alone would wrap: 65536 would turn into 0,
  // which for an entry means no frames at all.
  const int32_t n = TruncateToInt32(value);
  if (n <= 0) return 0;
  return static_cast<uint16_t>(std::min(n, 65535));
}

// Clears the values that a block may leave out. Effect, trigger, shape id, duration, delay, build
// type, target value, font name and the x and y offsets are not cleared, so a block without one of
// them works with the value of the block before.
void OnAnimation(Conversion& c, const std::string& v) {
  if (Skipped(c)) return;
  // In divided output the block writes into the slide's own movie. EndBlock switches back, so each
  // way out of OnAnimationEnd after its skip test has to pass through it.
  if (c.header.division != 0) SwitchToSlideMovie(c.movies);
  AnimationValues& a = Values(c);
  a.number = ReadUnsigned(v);
  a.zOrder = 0;
  a.paragraph = 0;
  a.background.clear();
  a.sound.clear();
  a.after.clear();
  a.dim = 0;
  a.direction.clear();
  a.subType.clear();
  a.style = 0;
  a.path.clear();
  a.textUnit = 0;
  // With intervalAbsolute 0 this is a percentage of the duration: letters or words start 10
  // percent of it apart unless OnAnimationEnd reads another interval.
  a.interval = 10.0;
  a.intervalAbsolute = 0;
  ++Anim(c).count;
  if (c.header.extraConv == 1) c.slides.textListAnimations.push_back({});
}

// The z-order is an index into the object table: the shape stands at z and its text at z + 1.
void OnAnimationZOrder(Conversion& c, const std::string& v) {
  if (Skipped(c)) return;
  Values(c).zOrder = ClampZOrder(c.slides.tables, ReadUnsigned(v));
  if (c.header.extraConv == 1 && !c.slides.textListAnimations.empty()) {
    // The list names the text and not the shape, hence the 1: z-order 4 is listed as 5.
    c.slides.textListAnimations.back().zOrder = Values(c).zOrder + 1u;
  }
}

// 0 stands for the object as a whole; paragraphs count from 1.
void OnAnimationParagraph(Conversion& c, const std::string& v) {
  if (Skipped(c)) return;
  Values(c).paragraph = ReadUnsigned(v);
  if (c.header.extraConv == 1 && !c.slides.textListAnimations.empty()) {
    c.slides.textListAnimations.back().paragraph = Values(c).paragraph;
  }
}

void OnTo(Conversion& c, const std::string& v) {
  if (Skipped(c)) return;
  // The effect decides how the value is read, so the effect's key has to come before this one in a
  // block. Otherwise the choice falls by the former block's effect.
  if (Values(c).effect == "ChangeFont") {
    Values(c).fontName = v;
  } else {
    Values(c).to = pagescan::ReadDecimal(v);
  }
}

void OnTrigger(Conversion& c, const std::string& v) {
  if (Skipped(c)) return;
  static constexpr std::array<const char*, 4> kNames = {"AfterPrevious", "OnPageClick",
                                                        "OnShapeClick", "WithPrevious"};
  // The trigger number is the place in the table plus 1, so AfterPrevious is 1 and WithPrevious is
  // 4. The order must stay in line with the kTrigger constants that OnAnimationEnd compares with.
  // An unknown word leaves the trigger as it was.
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (v == kNames[i]) Values(c).trigger = static_cast<int32_t>(i + 1);
  }
}

// An unknown word leaves the 0 set by OnAnimation, which animates the text as one unit. Only 1 and
// 2 lead to an interval between units; 3 is timed like 0 in the entries.
void OnTextUnit(Conversion& c, const std::string& v) {
  if (Skipped(c)) return;
  if (v == "Paragraph") Values(c).textUnit = 3;
  if (v == "Word") Values(c).textUnit = 2;
  if (v == "Character") Values(c).textUnit = 1;
}

// The bits add up over the block's keys: bold and underline both "ON" give 1 | 4 = 5. Any other
// value adds nothing, and the clearing is left to OnAnimation.
template <int32_t Bit>
void OnAnimationStyle(Conversion& c, const std::string& v) {
  if (Skipped(c)) return;
  if (v == "ON") Values(c).style |= Bit;
}

// A text value of the block.
template <std::string AnimationValues::*Field>
void OnText(Conversion& c, const std::string& v) {
  if (!Skipped(c)) Values(c).*Field = v;
}

void OnAnimationShapeId(Conversion& c, const std::string& v) {
  if (!Skipped(c)) Values(c).shapeId = ReadUnsigned(v);
}
void OnDim(Conversion& c, const std::string& v) {
  if (!Skipped(c)) Values(c).dim = static_cast<int32_t>(ReadUnsigned(v));
}
void OnBuildType(Conversion& c, const std::string& v) {
  if (!Skipped(c)) Values(c).buildType = static_cast<int32_t>(ReadUnsigned(v));
}
void OnByX(Conversion& c, const std::string& v) {
  if (!Skipped(c)) Values(c).byX = pagescan::ReadDecimal(v);
}
void OnByY(Conversion& c, const std::string& v) {
  if (!Skipped(c)) Values(c).byY = pagescan::ReadDecimal(v);
}
// The text is kept beside the number because OnAnimationEnd needs it as written, to recognise the
// endless duration and to work out the delay for versions 80 and 90.
void OnDuration(Conversion& c, const std::string& v) {
  if (Skipped(c)) return;
  Values(c).durationText = v;
  Values(c).duration = Seconds(c, v);
}
void OnTriggerDelay(Conversion& c, const std::string& v) {
  if (!Skipped(c)) Values(c).triggerDelay = Seconds(c, v);
}
// A value that is not a sound file name counts as no sound, so it does not use up a running number
// in ConvertEffectSound.
void OnAnimationSound(Conversion& c, const std::string& v) {
  if (!Skipped(c)) Values(c).sound = IsSoundFileName(v) != 0 ? v : std::string();
}

// The restyling text effects space their letters or words by a time only (their frame count
// below and their generators read the interval so).
bool SpacesUnitsByTime(const std::string& effect) {
  return effect == "Transparency" || effect == "ChangeFont" || effect == "BoldReveal" ||
         effect == "StyleEmphasis" || effect == "ChangeFontStyle";
}

// The entries of animation n and the current step, grown to hold them.
AnimationEntry& Entry(SlideRun& run, size_t index) {
  // Growing can move the vector and leave earlier references dangling. OnAnimationEnd therefore
  // asks for the higher entry s + 1 first and takes its references to both afterwards.
  if (run.entries.size() <= index) run.entries.resize(index + 1);
  return run.entries[index];
}
BuildStep& CurrentStep(SlideRun& run) {
  const size_t step = run.animation.step;
  // The same holds for steps: a reference from here is good only until a later step is added.
  if (run.steps.size() <= step) run.steps.resize(step + 1);
  return run.steps[step];
}

// A record that animates nothing: its two entries empty, still counted in the step.
void EnterEmpty(SlideRun& run, uint32_t n) {
  // n must be at least 1, since 0 would wrap to a huge index; OnAnimationEnd turns it away before
  // calling.
  const size_t shape = 2 * size_t{n} - 2;
  Entry(run, shape) = AnimationEntry{};
  Entry(run, shape + 1) = AnimationEntry{};
  // The step does not advance here, whatever the trigger says: the two empty entries join the step
  // that is already open.
  BuildStep& step = CurrentStep(run);
  step.entryCount = static_cast<uint16_t>(step.entryCount + 2);
}

void EndBlock(Conversion& c) {
  if (c.header.division != 0) {
    SwitchToMainMovie(c.movies);
    Settings().SectionSuffix = ".AS";
  }
}

// Why a record is taken as one that names no object; nullptr when it can be animated.
const char* RefusedBecause(const SlideRun& run, const AnimationValues& a) {
  if (a.zOrder == 0) return nullptr;  // no object: not worth a line
  // This limit also keeps the paragraph part of an object key below 100, so that it cannot run
  // into the z-order part.
  if (a.paragraph > kMaxParagraphs) return "its paragraph number is above 50";
  const SlideObject& text = run.tables.objects[size_t{a.zOrder} + 1];
  // OnAnimationEnd later indexes the paragraph's glyph count with paragraph - 1 and relies on this
  // test.
  if (a.paragraph != 0 && a.paragraph > text.paragraphCount) {
    return "its paragraph is past the text's paragraphs";
  }
  return nullptr;
}

// The effect's sound as the request carries it: id 0 when there is none.
struct EffectSound {
  uint16_t id = 0;
  std::string file;    // as located
  int32_t length = 0;  // hundredths of a second of a sound defined here, else 0
};

// The block's sound, located by its running number on the slide (by its name in older exports)
// and defined once per conversion; a video defines it again, as it lays every start on its own
// track.
EffectSound ConvertEffectSound(Conversion& c) {
  AnimationRun& anim = c.slides.animation;
  const std::string& name = anim.values.sound;
  EffectSound sound;
  if (name.empty()) return sound;
  const HeaderOptions& h = c.header;
  if (Settings().SILENTMODE == 0) {
    ReportProgressText("SOUND CONVERT");
    DoEvent();
  }
  // The number rises before the lookup and stays raised when no file is found, so a missing sound
  // does not shift the numbers of those after it.
  ++anim.soundCount;
  const int32_t page = c.slides.pageNumber, version = static_cast<int32_t>(h.pptVersion);
  sound.file = ReadAnimationSoundFile(h.workFolder, h.filesFolder1, page,
                                      static_cast<int32_t>(anim.soundCount), name, version);
  if (sound.file.empty() && h.pptVersion <= 90) {
    sound.file = ReadNamedSoundFile(h.workFolder, h.filesFolder1, page, name);
  }
  if (sound.file.empty()) {
    LogError("animation sound not found: " + name);
  } else {
    media::SoundFileContext context = SoundContext(c);
    context.defineAgain = c.player.avi != 0;
    const media::SoundDefinition defined =
        media::DefineSoundFile(SoundDefinitionPair(c), sound.file, context, c.convertedSounds,
                               c.movies.Current().nextCharacterId);
    sound.id = defined.id;
    if (defined.fresh && context.sampleRate != 0) {
      sound.length = static_cast<int32_t>(media::SoundHundredths(defined.samples, context.sampleRate));
    }
  }
  if (Settings().SILENTMODE == 0) {
    ReportProgressText("");
    DoEvent();
  }
  return sound;
}

// Does the work of the block once its values are in. It rejects what cannot be animated, settles
// duration, passes and interval, opens or joins a build step, dispatches the effect, and last
// writes the timing of both entries. The step has to be settled before the entries, because their
// lengths are added to the current one.
void OnAnimationEnd(Conversion& c, const std::string&) {
  if (Skipped(c)) return;
  SlideRun& run = c.slides;
  AnimationRun& anim = run.animation;
  AnimationValues& a = anim.values;
  const HeaderOptions& h = c.header;
  // Tested before anything is indexed, because the entry index is computed from the number and
  // would wrap for 0.
  if (a.number == 0 || a.number > kMaxAnimationNumber) {
    LogError("animation number " + std::to_string(a.number) +
             " is outside 1..500: the animation is left out");
    EndBlock(c);
    return;
  }
  const uint32_t n = a.number;
  // Two entries per animation, the shape pass at s and the text pass at s + 1: animation 1 has 0
  // and 1, animation 3 has 4 and 5.
  const size_t s = 2 * size_t{n} - 2;
  const bool firstOfSlide = s == 0;
  const char* refused = RefusedBecause(run, a);
  if (refused != nullptr)
    LogError(std::string("animation ") + std::to_string(n) + " animates nothing: " + refused);
  // A record that joins the open step still passes at the limit, and so does animation 1, which
  // goes back to step 0.
  if (anim.step >= kMaxBuildSteps - 1 && a.trigger != kTriggerWithPrevious && !firstOfSlide) {
    LogError("animation " + std::to_string(n) + " would start step 1001: it animates nothing");
    // Only the pointer being non-null matters below; the reason is already logged.
    refused = "";
  }
  // Leaves before the sound is converted and before the dispatcher runs, so a refused record
  // defines no characters.
  if (a.zOrder == 0 || refused != nullptr) {
    EnterEmpty(run, n);
    EndBlock(c);
    return;
  }
  const uint16_t z = a.zOrder;
  SlideObject& shape = run.tables.objects[z];
  SlideObject& text = run.tables.objects[size_t{z} + 1];

  // Duration adjustments.
  double d = a.duration;
  // These two versions take the duration from the text unit and the duration text instead of the
  // stored value.
  if ((h.pptVersion == 80 || h.pptVersion == 90) && a.effect != "MediaPlay" &&
      a.effect != "Appear") {
    d = effects::GetTextUnitDelay(h.fps, a.textUnit, a.durationText);
  }
  // The order of these three lines matters. A media effect without a duration takes the length of
  // its media first, and then anything under 0.25 is raised to it, which is 0.25 * 12 = 3 frames.
  if (d == 0.0 && a.effect == "MediaPlay") d = shape.mediaSeconds;
  if (d < 0.25) d = 0.25;
  // The text is the largest 32-bit float and means without end. From here on d == 0.0 stands for
  // that, so this has to follow the minimum, which would make 3 frames of it.
  if (a.durationText == "3.402823E+38") d = 0.0;

  if (Settings().SILENTMODE == 0) {
    ReportProgressText(("ANIMATION" + std::to_string(n) + " " + a.effect).c_str());
    DoEvent();
  }
  // 1 when the shape differs from that of the last paragraph animation. Paragraphs 1 and 2 of the
  // same shape, one after the other, give 1 and then 0; an animation of the whole object in
  // between makes the next paragraph a first one again.
  int32_t firstParagraph = 0;
  if (a.paragraph != 0) {
    firstParagraph = a.shapeId != anim.lastParagraphShapeId ? 1 : 0;
    anim.lastParagraphShapeId = a.shapeId;
  } else {
    anim.lastParagraphShapeId = 0;
  }
  // The shape pass runs for an object animated as one, or by units when its background is
  // included. A paragraph switches it off, and the two effects below switch it on again, so they
  // must be tested last.
  bool shapeOn = a.textUnit == 0 || a.background == "True";
  if (a.paragraph != 0) shapeOn = false;
  if (a.effect == "MediaPlay" && (shape.soundNumber != 0 || shape.movieNumber != 0)) shapeOn = true;
  if (a.effect == "ChangeFillColor") shapeOn = true;
  // When the text has paragraph animations of its own, marked by OnPreAnimationZOrder, an
  // animation of the whole object leaves the text to them.
  const bool textOn = !(text.byParagraph == 1 && a.paragraph == 0);

  const EffectSound sound = ConvertEffectSound(c);

  // Interval between characters or words from the export.
  if (a.textUnit == 1 || a.textUnit == 2) {
    // Tells several unit animations of one shape apart. The current id is added before counting,
    // so with ids 7, 9, 7 the second 7 gets occurrence 2. Once the list is full, new ids are no
    // longer added and the count stops rising.
    int32_t occurrence = 0;
    if (anim.unitShapeIds.size() < kMaxUnitShapeIds) anim.unitShapeIds.push_back(a.shapeId);
    for (uint32_t id : anim.unitShapeIds) occurrence += id == a.shapeId ? 1 : 0;
    const double r = ReadEffectIterateInterval(
        h.workFolder, h.filesFolder2, run.pageNumber, static_cast<int32_t>(c.slideCounter),
        static_cast<int32_t>(a.shapeId), occurrence, a.effect, d, a.duration,
        static_cast<int32_t>(h.pptVersion), a.textUnit, static_cast<int32_t>(n));
    // A result of 0 or more is a percentage of the duration, a negative one a time with its sign
    // turned. For the effects spaced by time the percentage is converted here: 20 with d = 2.0
    // becomes 0.4.
    if (r >= 0.0 && SpacesUnitsByTime(a.effect)) {
      // A share of the duration (the package's timing) given as the time it comes to.
      a.interval = r / 100.0 * d;
      a.intervalAbsolute = 1;
    } else if (r >= 0.0) {
      a.interval = r;
      a.intervalAbsolute = 0;
    } else {
      // The time is brought to the unit of the duration, with 0.1 as the least: -0.5 at 24 frames
      // a second gives 24 * 0.5 / 12 = 1.0.
      a.interval = std::max(h.fps * -r / 12.0, 0.1);
      a.intervalAbsolute = 1;
    }
  }

  // Build steps.
  if (firstOfSlide) {
    // Animation 1 opens step 0 whatever its trigger, even when it is to run with a previous one.
    anim.step = 0;
    CurrentStep(run).entryCount = 2;
  } else if (a.trigger == kTriggerWithPrevious) {
    BuildStep& step = CurrentStep(run);
    step.entryCount = static_cast<uint16_t>(step.entryCount + 2);
  } else {
    ++anim.step;
    CurrentStep(run).entryCount = 2;
  }
  // Only the record that opens a step decides whether it waits for a click; one that joins leaves
  // the flag alone.
  if (firstOfSlide || a.trigger != kTriggerWithPrevious) {
    CurrentStep(run).onClick = a.trigger == kTriggerOnPageClick ? 1 : 0;
  }

  // The request; the dispatcher fills the entries' sound and movie numbers through its tables.
  Entry(run, s + 1);
  // The tables are indexed by entry number, so they must reach past 2 * kMaxAnimationNumber - 1.
  // Only this animation's two slots are copied in and, after the dispatch, copied back.
  std::vector<uint16_t> soundNumbers(effects::kSoundtrackAnimations);
  std::vector<uint16_t> movieNumbers(effects::kSoundtrackAnimations);
  for (size_t e = s; e <= s + 1; ++e) {
    soundNumbers[e] = run.entries[e].soundNumber;
    movieNumbers[e] = run.entries[e].movieNumber;
  }
  effects::EffectRequest q;
  q.workFolder = h.workFolder;
  q.soundFolder = run.videoFrameFolder;
  q.objectTable = run.tables.objects;
  q.mediaTable = run.tables.media;
  q.wordTable = run.text.words;
  q.glyphBoxTable = run.text.boxes;
  q.objectIndex = z;
  q.slideWidth = static_cast<int32_t>(h.width);
  q.slideHeight = static_cast<int32_t>(h.height);
  q.effectName = a.effect;
  q.direction = a.direction;
  q.buildType = a.buildType;
  q.subType = a.subType;
  q.animationTo = a.to;
  q.fontName = a.fontName;
  q.byX = a.byX;
  q.byY = a.byY;
  q.styleBits = a.style;
  q.duration = d;
  q.frameRate = h.fps;
  q.motionPath = a.path;
  q.textUnit = a.textUnit;
  q.unitDelay = a.interval;
  q.unitDelayAbsolute = a.intervalAbsolute;
  q.presetCounters = &anim.presetCounters;
  q.afterEffect = a.after;
  q.dimColor = a.dim;
  q.exportFilesFolder = h.filesFolder2;
  q.slideNumber = run.pageNumber;
  // This is the index of the shape entry and not the number from the record: animation 3 is sent
  // as 4.
  q.animationNumber = static_cast<uint16_t>(s);
  q.paragraph = static_cast<uint16_t>(a.paragraph);
  q.firstParagraphAnimation = firstParagraph;
  q.animateBackground = a.background;
  q.videoClick = static_cast<int32_t>(c.player.videoClick);
  q.asyncPlay = static_cast<int32_t>(c.player.async);
  q.aviOutput = static_cast<int32_t>(c.player.avi);
  q.soundNumbers = soundNumbers;
  q.movieNumbers = movieNumbers;
  // A video's sound track: numbered after the sounds already on it, its entries filled in place.
  const bool video = c.player.avi != 0;
  // Without video output the three track tables stay empty and the loops over them do nothing.
  const size_t tracked = video ? kVideoSoundCount : 0;
  std::vector<int32_t> soundLengths(tracked);
  std::vector<uint16_t> soundRepeats(tracked), soundIntervals(tracked);
  for (size_t i = 0; i < tracked; ++i) {
    soundLengths[i] = static_cast<int32_t>(run.videoSounds[i].length);
    soundRepeats[i] = run.videoSounds[i].repeatCount;
    soundIntervals[i] = run.videoSounds[i].repeatInterval;
  }
  uint16_t wavCounter = static_cast<uint16_t>(std::min<uint32_t>(run.videoSoundCount + 1, 65535));
  q.soundCharacterId = sound.id;
  q.soundSource = sound.file;
  q.soundLength = sound.length;
  q.soundLengths = soundLengths;
  q.soundRepeats = soundRepeats;
  q.soundIntervals = soundIntervals;
  q.wavCounter = &wavCounter;
  q.startSound = &media::WriteStartSound;
  q.dividedOutput = static_cast<int32_t>(h.division);
  // Points into the movie that is current now, which in divided output is the slide's, as chosen
  // by OnAnimation.
  q.nextCharacterId = &c.movies.Current().nextCharacterId;
  q.animScriptRows = &run.animScriptRows;
  q.notices = &anim.notices;
  // The slide starts without fragments; a number given twice starts again from none, so that
  // the second block's frames are not added to the first one's.
  if (anim.numbersWritten.size() <= n) anim.numbersWritten.resize(n + 1);
  if (anim.numbersWritten[n]) {
    assembly::DeleteAnimFragments(h.workFolder, static_cast<uint16_t>(s),
                                  static_cast<uint16_t>(s + 1));
  }
  anim.numbersWritten[n] = true;
  // The suffix is a global setting, so it is put back right after the dispatch; whatever is
  // written later would otherwise go under the animation's section names.
  const std::string savedSuffix = Settings().SectionSuffix;
  Settings().SectionSuffix = ".ASANIM";
  effects::EffectDispatch(q);
  Settings().SectionSuffix = savedSuffix;
  for (size_t e = s; e <= s + 1; ++e) {
    run.entries[e].soundNumber = soundNumbers[e];
    run.entries[e].movieNumber = movieNumbers[e];
  }
  // A negative length is taken as 0, since the cast to unsigned would make it enormous.
  for (size_t i = 0; i < tracked; ++i) {
    run.videoSounds[i].length = static_cast<uint32_t>(std::max(soundLengths[i], 0));
    run.videoSounds[i].repeatCount = soundRepeats[i];
    run.videoSounds[i].repeatInterval = soundIntervals[i];
  }
  // The counter holds the next free number. With 2 sounds on the track it starts at 3; left at 3
  // the count stays 2, moved on to 4 it becomes 3.
  if (video && wavCounter > run.videoSoundCount) run.videoSoundCount = wavCounter - 1u;

  // The shape pass's entry.
  const uint16_t start = Frames(a.triggerDelay * 12.0);
  // Both passes start from zero frames, so a pass that does not run, or a number given twice,
  // keeps no timing from before.
  AnimationEntry& shapeEntry = run.entries[s];
  shapeEntry.startOffset = 0;
  shapeEntry.frameCount = 0;
  if (shape.mediaSlot != 0 || (shape.pieceCount != 0 && shapeOn)) {
    shapeEntry.startOffset = start;
    // An endless effect gets the fixed kEndlessFrames, because its d of 0 would otherwise give no
    // frames.
    shapeEntry.frameCount = d == 0.0 ? effects::kEndlessFrames : Frames(d * 12.0);
    // The key joins object and paragraph: z-order 4 and paragraph 2 give 402. The text entry adds
    // 100 and gets 502, which is the key of object z + 1.
    shapeEntry.objectKey = a.paragraph + 100u * z;
    // An appearing object needs no duration, so this overrides the length just computed.
    if (a.effect == "Appear") shapeEntry.frameCount = 2;
  }
  shapeEntry.entrance = effects::BringsObjectIn(a.effect, effects::kWholePass, a.buildType);
  // The text pass's entry.
  AnimationEntry& textEntry = run.entries[s + 1];
  textEntry.startOffset = 0;
  textEntry.frameCount = 0;
  if (text.pieceCount > 1 && textOn) {
    double pieces = text.pieceCount;
    double words = static_cast<int32_t>(text.lastWord) - static_cast<int32_t>(text.firstWord);
    if (a.paragraph != 0) {
      // One more than the paragraph's glyphs, so that the subtraction of 2 below leaves the gaps
      // between them: 10 glyphs give 11 pieces and 9 gaps.
      pieces = text.paragraphGlyphs[a.paragraph - 1] + 1.0;
      uint16_t first = 0, last = 0;
      effects::GetParagraphWordRange(run.tables.objects, run.text.words, z,
                                     static_cast<uint16_t>(a.paragraph), &first, &last);
      words = static_cast<double>(last) - first;
    }
    textEntry.startOffset = start;
    // Text that arrives by letters or words waits for its shape: with a start of 24 and a shape
    // pass of 12 frames it begins at 36. Otherwise both begin together.
    if ((a.textUnit == 1 || a.textUnit == 2) && shapeOn) {
      textEntry.startOffset = static_cast<uint16_t>(start + shapeEntry.frameCount);
    }
    textEntry.objectKey = a.paragraph + 100u * z + 100u;
    // Counts the gaps between units and not the units, since the first one starts without delay:
    // words 5 to 8 give 3.
    const double units = a.textUnit == 1 ? pieces - 2.0 : words;
    const bool byUnit = a.textUnit == 1 || a.textUnit == 2;
    const double whole = d * 12.0;
    // "Until the end" has the generators' two frames (its units all start at once).
    const double D = d == 0.0 ? effects::kEndlessFrames : static_cast<double>(Frames(whole));
    // By unit, the last unit's start delay is added to one full duration. With d = 2.0, 9 gaps and
    // an interval of 10 percent this is 24 + 9 * 10 / 100 * 24 = 45.6, kept as 45 frames.
    textEntry.frameCount =
        byUnit ? Frames((d == 0.0 ? D : std::floor(whole)) + units * a.interval / 100.0 * whole)
               : Frames(D);
    const std::string& e = a.effect;
    // Here the interval is multiplied by 12 as a time, and 2 frames are added for the last unit: 9
    // gaps of 0.1 give 12.8, kept as 12.
    if (e == "Appear") {
      textEntry.frameCount = byUnit ? Frames(units * a.interval * 12.0 + 2.0) : 2;
    } else if (e == "ChangeFontColor" && a.intervalAbsolute == 0) {
      textEntry.frameCount = byUnit ? Frames((units * a.interval / 100.0 + 1.0) * D) : Frames(D);
    } else if (e == "ChangeFontColor" || SpacesUnitsByTime(e)) {
      // The interval is a time here and no share of the duration: 9 gaps of 0.4 with D = 24 give
      // 43.2 + 24, kept as 67 frames.
      textEntry.frameCount = byUnit ? Frames(units * a.interval * 12.0 + D) : Frames(D);
    }
  }
  textEntry.entrance = effects::BringsObjectIn(a.effect, effects::kTextPass, a.buildType);
  BuildStep& step = CurrentStep(run);
  // The step lasts until its latest pass ends, counting those of animations that joined it
  // earlier. The sums are formed as int and limited before the cast, so a long delay plus an
  // endless pass cannot wrap to a short step.
  step.frameCount = std::max(
      {step.frameCount,
       static_cast<uint16_t>(std::min(65535, shapeEntry.startOffset + shapeEntry.frameCount)),
       static_cast<uint16_t>(std::min(65535, textEntry.startOffset + textEntry.frameCount))});
  EndBlock(c);
}

// The step table counts the slide's steps itself: nothing to add at the end of the animations.
void OnAnimationAllEnd(Conversion&, const std::string&) {}

// Forgets the paragraph of the record before, so that one without a paragraph does not mark its
// text.
void OnPreAnimation(Conversion& c, const std::string&) {
  if (!Skipped(c)) Anim(c).preParagraph = 0;
}
void OnPreAnimationParagraph(Conversion& c, const std::string& v) {
  if (!Skipped(c)) Anim(c).preParagraph = ReadUnsigned(v);
}
void OnPreAnimationZOrder(Conversion& c, const std::string& v) {
  if (Skipped(c)) return;
  const uint16_t z = ClampZOrder(c.slides.tables, ReadUnsigned(v));
  // Needs the paragraph key first, as it is read here. The mark goes on the text at z + 1 and must
  // be set before the animation blocks, whose textOn test reads it.
  if (Anim(c).preParagraph != 0 && z != kLastZOrder) {
    c.slides.tables.objects[size_t{z} + 1].byParagraph = 1;
  }
}
// These two handlers do not test Skipped themselves; the end one could otherwise never lift the
// state.
void OnBeforeShapesStart(Conversion& c, const std::string&) { Anim(c).beforeShapes = true; }
void OnBeforeShapesEnd(Conversion& c, const std::string&) { Anim(c).beforeShapes = false; }

// Plain text values share OnText through a member pointer. A new key whose value must not carry
// over into the next block also needs a reset in OnAnimation.
constexpr KeyHandler kAnimationKeys[] = {
    {"ANIMATION", &OnAnimation},
    {"ANIMATIONZORDER", &OnAnimationZOrder},
    {"ANIMATIONSHAPEID", &OnAnimationShapeId},
    {"ANIMATIONPARAGRAPH", &OnAnimationParagraph},
    {"ANIMATIONEFFECT", &OnText<&AnimationValues::effect>},
    {"ANIMATIONBACKGROUND", &OnText<&AnimationValues::background>},
    {"ANIMATIONSOUND", &OnAnimationSound},
    {"ANIMATIONAFTER", &OnText<&AnimationValues::after>},
    {"ANIMATIONDIM", &OnDim},
    {"ANIMATIONDIR", &OnText<&AnimationValues::direction>},
    {"ANIMATIONBTYPE", &OnBuildType},
    {"ANIMATIONSUBTYPE", &OnText<&AnimationValues::subType>},
    {"ANIMATIONTO", &OnTo},
    {"ANIMATIONBYX", &OnByX},
    {"ANIMATIONBYY", &OnByY},
    {"ANIMATIONBOLD", &OnAnimationStyle<1>},
    {"ANIMATIONITALIC", &OnAnimationStyle<2>},
    {"ANIMATIONUNDERLINE", &OnAnimationStyle<4>},
    {"ANIMATIONDURATION", &OnDuration},
    {"ANIMATIONTRIGGERDELAY", &OnTriggerDelay},
    {"ANIMATIONTRIGGER", &OnTrigger},
    {"ANIMATIONPATH", &OnText<&AnimationValues::path>},
    {"ANIMATIONTEXTUNIT", &OnTextUnit},
    {"ANIMATIONEND", &OnAnimationEnd},
    {"ANIMATIONALLEND", &OnAnimationAllEnd},
    {"PREANIMATION", &OnPreAnimation},
    {"PREANIMATIONPARAGRAPH", &OnPreAnimationParagraph},
    {"PREANIMATIONZORDER", &OnPreAnimationZOrder},
    {"ANIMATIONBEFORESHAPESTART", &OnBeforeShapesStart},
    {"ANIMATIONBEFORESHAPEEND", &OnBeforeShapesEnd},
};

}  // namespace

// The view refers to a constant table that lasts as long as the program.
std::span<const KeyHandler> AnimationKeyHandlers() { return kAnimationKeys; }

// Leaves the block values and the before-shapes flag as they stand; only the counters and lists of
// the slide start again.
void StartSlideAnimations(AnimationRun& run) {
  run.step = 0;
  run.count = 0;
  run.lastParagraphShapeId = 0;
  run.unitShapeIds.clear();
  run.presetCounters = {};
  run.soundCount = 0;
  // Without this a number used on the slide before would count as given twice, and its fragments
  // would be deleted before the dispatch.
  run.numbersWritten.clear();
}

}  // namespace driver
