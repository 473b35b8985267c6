/*
 * Builds AVM1 byte code by hand for clips that run beside the main timeline, places clips with it
 * and writes the animation fragments that start a clip again. Each body is a chain of Actions
 * calls whose branch offsets are literal byte counts, so adding, removing or renaming anything in
 * a chain means recounting every branch that spans it. ClipActionList joins a body to the load
 * actions, which set the framestart and frameend that the synchronising bodies read.
 * PlaceWithActions carries that list through a scratch file into the placement tag, and
 * MediaPlayFrame chooses between the placements.
 */
#include "engine/assembly/clipactions.h"

#include "engine/assembly/as3sections.h"
#include "engine/assembly/clipcontrol.h"
#include "engine/assembly/fragments.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/records.h"

namespace assembly {
namespace {

// Short names for the action records of the lists below.
struct Actions {
  swf::Bytes b;
  Actions& Target(std::string_view t) { return swf::WriteActionSetTarget(b, t), *this; }
  Actions& Parent() { return Target("_parent"); }
  Actions& Self() { return Target(""); }
  Actions& Str(std::string_view s) { return swf::WriteActionPushString(b, s), *this; }
  Actions& Int(int32_t v) { return swf::WriteActionPushInteger(b, v), *this; }
  Actions& GetVar() { return swf::WriteActionGetVariable(b), *this; }
  Actions& SetVar() { return swf::WriteActionSetVariable(b), *this; }
  // The empty path makes GetProperty read the current target, so the last Parent or Self call
  // decides whose property lands on the stack.
  Actions& GetProp(int32_t index) {
    return Str("").Int(index), swf::WriteActionGetProperty(b), *this;
  }
  Actions& Add() { return swf::WriteActionAdd(b), *this; }
  Actions& Sub() { return swf::WriteActionSubtract(b), *this; }
  Actions& Less() { return swf::WriteActionLess(b), *this; }
  Actions& Equals() { return swf::WriteActionEquals(b), *this; }
  Actions& Dup() { return swf::WriteActionPushDuplicate(b), *this; }
  Actions& Pop() { return swf::WriteActionPop(b), *this; }
  Actions& If(int16_t o) { return swf::WriteActionIf(b, o), *this; }
  Actions& Jump(int16_t o) { return swf::WriteActionJump(b, o), *this; }
  Actions& Goto2(uint8_t play) { return swf::WriteActionGotoFrame2(b, play), *this; }
  Actions& Play() { return swf::WriteActionPlay(b), *this; }
  Actions& Stop() { return swf::WriteActionStop(b), *this; }
};

constexpr int32_t kCurrentFrame = swf::kPropertyCurrentFrame;
constexpr int32_t kTotalFrames = swf::kPropertyTotalFrames;

int32_t PlaceWithActions(swf::MovieFilePair& pair, const std::string& folder, uint16_t id,
                         int32_t depth, int32_t x, int32_t y, double scale, int32_t rotation,
                         std::string_view name, const swf::Bytes& enterFrame) {
  if (driver::Settings().ScriptMode == 3) return 0;
  swf::MovieFilePair scratch = CreateActionScratchFile(folder);
  if (!scratch.MovieOpen()) return 1;
  swf::WriteBytes(scratch, ClipActionList(enterFrame));
  // Closed before it is opened again below, so that the read sees the whole list.
  swf::CloseMovieFilePair(scratch);
  platform::fs::File actions;
  if (!actions.Open(folder + kActionScratchFile, platform::fs::File::Mode::Read)) return 1;
  swf::WritePlaceObject2ClipActionsScaled(pair, id, depth, x, y, scale, rotation, name, actions);
  return 0;
}

void MediaPlayFrame(const std::string& folder, swf::MovieFilePair& frag, const MediaPlay& p,
                    bool sound) {
  const driver::EngineSettings& s = driver::Settings();
  const std::string clip = swf::Format("%s%u", sound ? "s" : "m", static_cast<unsigned>(p.number));
  const std::string name = (p.dividedInSlideMovie ? "../" : "") + clip;
  if (s.ScriptMode == 3 && p.dividedInSlideMovie) {
    // No ActionScript 3 text can reach the main movie's clip from a slide movie.
    if (p.as3DividedLogged == nullptr || !*p.as3DividedLogged) {
      driver::Log("MediaPlay of " + clip +
                  " left out: a slide movie cannot address the main movie's clip in "
                  "ActionScript 3");
      if (p.as3DividedLogged != nullptr) *p.as3DividedLogged = true;
    }
  } else {
    if (s.ScriptMode == 3) {
      const std::string& c = name;
      // The frames are the parent's: a clip of 20 frames started in frame 10 gets the range 10 to
      // 29.
      AddAsAnim(folder,
                c + ".framestart=currentFrame;\r\n" + c + ".frameend=currentFrame+" + c +
                    ".totalFrames-1;\r\n" + c + ".addEventListener(Event.ENTER_FRAME,on" + c +
                    "_ENTERFRAME);\r\n" + c + ".addEventListener(Event.REMOVED,on" + c +
                    "_REMOVED);\r\n",
                1, p.rows, p.animation);
    }
    if (p.dividedInSlideMovie) {
      // The clip stands in the main movie, so nothing is placed here; clearing its stop variable
      // lets a movie clip's enter-frame actions drive it again.
      WriteClipClearStopFlagScript(folder, frag, name, 1, p.rows, p.animation);
    } else {
      // Frees the depth, so that the placement makes a new instance whose load actions note the
      // parent's present frame.
      if (s.ScriptMode == 1) swf::WriteRemoveObject2(frag, p.depth);
      if (sound) {
        (p.loop || p.async)
            ? swf::WritePlaceObject2Named(frag, p.characterId, p.depth, p.x, p.y, p.rotation, name)
            : PlaceSoundClipSync(frag, folder, p.characterId, p.depth, p.x, p.y, 1.0, 0, name);
      } else {
        (p.videoClick || p.loop || p.async)
            ? PlaceMovieClipWithActions(frag, folder, p.characterId, p.depth, p.x, p.y, 1.0, 0,
                                        name)
            : PlaceMovieClipSync(frag, folder, p.characterId, p.depth, p.x, p.y, 1.0, 0, name);
      }
      WriteClipRestartScript(folder, frag, name, 1, p.rows, p.animation);
    }
  }
  if (sound && swf::DisplayListOn()) {
    swf::WriteDisplayLine(
        frag, swf::Format("<act>startsound,%u,0,0</act>", static_cast<unsigned>(p.characterId)));
  }
}

int32_t MediaPlayAnimation(const std::string& folder, const MediaPlay& p, bool sound) {
  // "Until the end" (duration 0) has two frames, as every effect: the clip starts in the second.
  const double frames = p.duration == 0.0 ? 2.0 : p.duration * 12.0;
  // The cast drops the fraction: 2.5 s gives 30 frames, 0.3 s gives 3. A negative product, or one
  // of 65536 and more, gives 0 and leaves only the end fragment.
  const uint16_t n = frames > 0.0 && frames < 65536.0 ? static_cast<uint16_t>(frames) : 0;
  for (uint32_t f = 0; f < n; ++f) {
    const uint16_t frame = static_cast<uint16_t>(f);
    swf::MovieFilePair frag = p.appendToFragments
                                  ? OpenAnimFrameFragment(folder, p.animation, frame)
                                  : CreateAnimFrameFragment(folder, p.animation, frame);
    if (f == 1 && frag.MovieOpen()) MediaPlayFrame(folder, frag, p, sound);
    swf::CloseMovieFilePair(frag);
  }
  swf::MovieFilePair end = p.appendToFragments ? OpenAnimEndFragment(folder, p.animation)
                                               : CreateAnimEndFragment(folder, p.animation);
  swf::CloseMovieFilePair(end);
  return 0;
}

}  // namespace

// The target is back on the clip before SetVar, so the variables are the clip's own while the
// frame is the parent's. Loaded in parent frame 10 with 20 frames of its own, the clip gets
// framestart 10 and frameend 30.
swf::Bytes ClipLoadActions() {
  Actions a;
  a.Str("framestart").Parent().GetProp(kCurrentFrame).Self().SetVar();
  a.Str("frameend").Parent().GetProp(kCurrentFrame).Self().GetProp(kTotalFrames).Add().SetVar();
  return a.b;
}

// When the parent's pause is true, If(6) skips Play (1 byte) and Jump (5) to reach Stop; Jump(1)
// skips that Stop. The clip's stop variable plays no part here.
swf::Bytes SoundClipActions() {
  Actions a;
  a.Parent().Str("pause").GetVar().Self().If(6).Play().Jump(1).Stop();
  return a.b;
}

// A true stop variable jumps over all 42 remaining bytes, so the clip keeps the state its own
// scripts left it in.
swf::Bytes MovieClipActions() {
  Actions a;
  a.Self().Str("stop").GetVar().If(42);
  a.Parent().Str("pause").GetVar().Self().If(6).Play().Jump(5).Self().Stop();
  return a.b;
}

// Stops the clip while the parent is paused or outside framestart to frameend; all three tests
// branch to the final Stop. Otherwise the wanted frame is the parent's minus framestart plus 1:
// with framestart 10, parent frame 14 asks for clip frame 5.
swf::Bytes SoundClipSyncActions() {
  Actions a;
  a.Parent().Str("pause").GetVar().Self().If(202);
  a.Parent().GetProp(kCurrentFrame).Self().Str("framestart").GetVar().Less().If(151);
  a.Self().Str("frameend").GetVar().Parent().GetProp(kCurrentFrame).Self().Less().If(98);
  a.Parent().GetProp(kCurrentFrame).Self().Str("framestart").GetVar().Sub().Int(1).Add().Dup();
  // Goto2 consumes the duplicate, so a 0 is pushed for Pop to remove. When the frames already
  // agree, If(12) skips both (4 + 8 bytes) and Pop removes the duplicate itself, which keeps the
  // stack level either way.
  a.Self().GetProp(kCurrentFrame).Equals().If(12).Goto2(1).Int(0).Pop().Jump(1).Stop();
  return a.b;
}

swf::Bytes MovieClipSyncActions() {
  Actions a;
  a.Self().Str("stop").GetVar().If(240);
  a.Parent().GetProp(kCurrentFrame).Self().Str("framestart").GetVar().Less().If(184);
  // This test branches with _parent still the target, which is why the last Stop has a Self before
  // it and 135 lands on that Self.
  a.Self().Str("frameend").GetVar().Parent().GetProp(kCurrentFrame).Less().If(135);
  a.Parent().GetProp(kCurrentFrame).Self().Str("framestart").GetVar().Sub().Int(1).Add().Dup();
  a.Self().GetProp(kCurrentFrame).Equals().If(49);
  // A clip in the wrong frame is moved even during a pause, but with Goto2(0), which holds it
  // there. Both jumps lead to the end of the body: 20 is 4 + 5 + 11 bytes, 11 is the line below.
  a.Parent().Str("pause").GetVar().Self().If(9).Goto2(1).Jump(20).Goto2(0).Jump(11);
  a.Pop().Jump(5).Self().Stop();
  return a.b;
}

// The records carry flag 1 (load) and 2 (enter frame), and the 3 ahead of them announces both; the
// final 0 ends the list. Each size must match its bytes, because the next record is found by it.
swf::Bytes ClipActionList(const swf::Bytes& enterFrame) {
  const swf::Bytes load = ClipLoadActions();
  swf::Bytes b;
  swf::WriteU16(b, 0);
  swf::WriteU32(b, 3);
  swf::WriteU32(b, 1);
  swf::WriteU32(b, static_cast<uint32_t>(load.size()));
  b.insert(b.end(), load.begin(), load.end());
  swf::WriteU32(b, 2);
  swf::WriteU32(b, static_cast<uint32_t>(enterFrame.size()));
  b.insert(b.end(), enterFrame.begin(), enterFrame.end());
  swf::WriteU32(b, 0);
  return b;
}

int32_t PlaceSoundClipWithActions(swf::MovieFilePair& pair, const std::string& folder,
                                  uint16_t characterId, int32_t depth, int32_t x, int32_t y,
                                  double scale, int32_t rotation, std::string_view name) {
  return PlaceWithActions(pair, folder, characterId, depth, x, y, scale, rotation, name,
                          SoundClipActions());
}
int32_t PlaceMovieClipWithActions(swf::MovieFilePair& pair, const std::string& folder,
                                  uint16_t characterId, int32_t depth, int32_t x, int32_t y,
                                  double scale, int32_t rotation, std::string_view name) {
  return PlaceWithActions(pair, folder, characterId, depth, x, y, scale, rotation, name,
                          MovieClipActions());
}
int32_t PlaceSoundClipSync(swf::MovieFilePair& pair, const std::string& folder,
                           uint16_t characterId, int32_t depth, int32_t x, int32_t y, double scale,
                           int32_t rotation, std::string_view name) {
  return PlaceWithActions(pair, folder, characterId, depth, x, y, scale, rotation, name,
                          SoundClipSyncActions());
}
int32_t PlaceMovieClipSync(swf::MovieFilePair& pair, const std::string& folder,
                           uint16_t characterId, int32_t depth, int32_t x, int32_t y, double scale,
                           int32_t rotation, std::string_view name) {
  return PlaceWithActions(pair, folder, characterId, depth, x, y, scale, rotation, name,
                          MovieClipSyncActions());
}

int32_t WriteEffectMediaPlaySound(const std::string& folder, const MediaPlay& play) {
  return MediaPlayAnimation(folder, play, true);
}
int32_t WriteEffectMediaPlayMovie(const std::string& folder, const MediaPlay& play) {
  return MediaPlayAnimation(folder, play, false);
}

}  // namespace assembly
