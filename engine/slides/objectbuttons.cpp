/*
 * Turns a button action into a button record (ScriptMode 1) or a sprite with a script (other
 * modes), then attaches sounds to it. WriteObjectButton has to run before WriteObjectSoundButtons
 * for the same character: it lists in mainSoundButtons the buttons whose click sound the main
 * movie plays, and the second call reads that list. Clicks that the main movie has to know about
 * are collected in clickJumps, as button id, label, sound and address.
 */
#include "engine/slides/objectbuttons.h"

#include <algorithm>
#include <vector>

#include "engine/assembly/buttons.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/sprites.h"
#include "engine/core/engine.h"
#include "engine/slides/conversion.h"
#include "engine/slides/slidesound.h"

namespace driver {
namespace {

// Divided ActionScript 1: a click button without a jump (a web link, or a click sound alone),
// which the copy standing for the transition does not take: the main movie answers it there with
// its sound and its address.
void NoteCopyClickButton(Conversion& c, uint16_t buttonId, const std::string& clickSound,
                         const std::string& address) {
  if (c.header.division != 1 || c.player.avi != 0) return;
  const std::string sound = DefineMainMovieClickSound(c, clickSound);
  // An entry with an empty label stands for a click that does not jump. With neither sound nor
  // address there is nothing to answer, so none is added.
  if (!sound.empty() || !address.empty()) {
    c.slides.clickJumps.push_back({buttonId, "", sound, address});
  }
}

}  // namespace

std::string ResolveButtonLabel(const Conversion& c, const std::string& target,
                               bool slideReference) {
  // A slide reference is looked up by id in the slide list; other targets are resolved against the
  // current slide and the slide count.
  if (slideReference) return assembly::SlideIdToLabel(target, c.player.slideList.ids);
  return assembly::ResolveJumpTargetLabel(target, static_cast<int32_t>(c.slideCounter),
                                          Settings().SLIDECOUNT);
}

int32_t WriteObjectButton(Conversion& c, const ButtonAction& action, uint16_t picture,
                          uint16_t buttonId, bool& sprite, const std::string& clickSound) {
  sprite = false;
  // Nonzero tells the caller that no button exists under buttonId. The sprite flag is cleared
  // before this, so it is defined on this path too.
  if (action.kind == ButtonKind::None) return 1;
  MovieContext& movie = c.movies.Current();
  swf::MovieFilePair& pair = movie.pair;
  const std::string& work = c.header.workFolder;
  const int32_t slide = static_cast<int32_t>(c.slideCounter);
  const bool click = action.trigger == ButtonTrigger::Click;
  const std::string& target = action.target;
  if (Settings().ScriptMode == 1) {
    switch (action.kind) {
      case ButtonKind::Jump: {
        // Once set, the flag stays set for later buttons; a jump under division 2 leaves it as it
        // was.
        c.slides.slideEndJumps = c.slides.slideEndJumps || c.header.division != 2;
        // Division 2 returns before the main movie's sound and clickJumps are touched, so a click
        // sound here is left to WriteObjectSoundButtons.
        if (c.header.division == 2) {
          return click
                     ? assembly::WriteClickJumpButtonToMovie(pair, picture, slide, target, buttonId)
                     : assembly::WriteOverJumpButtonToMovie(pair, picture, slide, target, buttonId);
        }
        if (!click) return assembly::WriteOverJumpButton(pair, picture, slide, target, buttonId);
        // A divided show's jump unloads the slide movie and the sounds it started: the click
        // sound plays in the main movie.
        const std::string sound = DefineMainMovieClickSound(c, clickSound);
        c.slides.clickJumps.push_back({buttonId, target, sound, ""});
        if (sound.empty()) {
          return assembly::WriteClickJumpButton(pair, picture, slide, target, buttonId);
        }
        const int32_t rc = assembly::WriteClickJumpButtonWithMainSound(pair, picture, slide, target,
                                                                       buttonId, sound);
        // Listed only when the button was written, so that WriteObjectSoundButtons does not add
        // the same click sound a second time.
        if (rc == 0) c.slides.mainSoundButtons.push_back(buttonId);
        return rc;
      }
      case ButtonKind::Link: {
        const std::string& linkTarget = c.header.hyperlinkTarget;
        if (click) NoteCopyClickButton(c, buttonId, clickSound, target);
        return click ? assembly::WriteClickLinkButton(pair, picture, target, linkTarget, buttonId)
                     : assembly::WriteOverLinkButton(pair, picture, target, linkTarget, buttonId);
      }
      default:
        if (click && action.kind == ButtonKind::SoundsOnly) {
          NoteCopyClickButton(c, buttonId, clickSound, "");
        }
        // A plain button has no action of its own; it gives WriteObjectSoundButtons a character to
        // put the sounds on.
        return assembly::WritePlainButton(pair, picture, buttonId);
    }
  }
  // The sprite is made for every kind that gets here, SoundsOnly included, because scripts address
  // the character by its id; only jumps and links add a script in this function.
  assembly::WriteCharacterSprite(pair, work, picture, buttonId);
  sprite = true;
  switch (action.kind) {
    case ButtonKind::Jump:
      if (c.header.division == 2) {
        click ? assembly::AddClickJumpScriptToMovie(work, buttonId, slide, target)
              : assembly::AddOverJumpScriptToMovie(work, buttonId, slide, target);
      } else {
        click ? assembly::AddClickJumpScript(work, buttonId, slide, target)
              : assembly::AddOverJumpScript(work, buttonId, slide, target);
      }
      break;
    case ButtonKind::Link: {
      const std::string& linkTarget = c.header.hyperlinkTarget;
      click ? assembly::AddClickLinkScript(pair, work, buttonId, target, linkTarget)
            : assembly::AddOverLinkScript(work, buttonId, target, linkTarget);
      break;
    }
    default:
      break;
  }
  return 0;
}

void WriteObjectSoundButtons(Conversion& c, uint16_t clickSound, uint16_t overSound,
                             uint16_t character) {
  std::vector<uint16_t>& mainSound = c.slides.mainSoundButtons;
  // Dropping the click sound keeps the over sound: for a listed character with click sound 7 and
  // over sound 9, the call goes on as 0 and 9 and writes the over sound alone. With over sound 0
  // it would write nothing.
  if (std::find(mainSound.begin(), mainSound.end(), character) != mainSound.end()) clickSound = 0;
  if (clickSound == 0 && overSound == 0) return;
  MovieContext& movie = c.movies.Current();
  const std::string& work = c.header.workFolder;
  const int32_t slide = static_cast<int32_t>(c.slideCounter);
  const bool avm1 = Settings().ScriptMode == 1;
  if (clickSound == 0) {
    avm1 ? assembly::WriteOverSoundButton(movie.pair, character, overSound)
         : assembly::AddOverSoundScript(work, character, overSound);
  } else if (overSound != 0) {
    avm1 ? assembly::WriteClickOverSoundButton(movie.pair, character, clickSound, overSound, slide)
         : assembly::AddClickOverSoundScript(movie.pair, work, character, clickSound, overSound,
                                             slide);
  } else {
    // This call is shared by both script modes, which is why it takes the work folder as well as
    // the movie pair.
    assembly::WriteClickSoundButton(movie.pair, character, clickSound, work, slide);
  }
}

}  // namespace driver
