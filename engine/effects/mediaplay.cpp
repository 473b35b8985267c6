/*
 * Replays the clips of one media record by filling a single MediaPlay and passing it first to the
 * sound writer, then to the movie writer. Both share position, depth and timing; only the number,
 * the append flag and the click setting change in between. With video output on, the sound tables
 * are filled as well.
 */
#include "engine/effects/mediaplay.h"

#include "engine/assembly/clipactions.h"

namespace effects {

bool PlayMediaRecord(const EffectRequest& r, const driver::SlideObject& m, uint16_t depthBase,
                     bool mediaTableRecord, bool append) {
  assembly::MediaPlay play;
  play.characterId = m.characterId;
  play.depth = depthBase + 1;
  play.x = m.x;
  play.y = m.y;
  play.rotation = m.rotation;
  play.duration = r.duration;
  play.loop = m.loopFlag != 0;
  play.dividedInSlideMovie = mediaTableRecord && r.dividedOutput == 1;
  play.async = r.asyncPlay != 0;
  play.appendToFragments = append;
  play.animation = r.animationNumber;
  play.rows = r.animScriptRows;
  play.as3DividedLogged = r.notices != nullptr ? &r.notices->mediaPlayAs3Logged : nullptr;
  // A video plays the record's sound file once, from the animation's start.
  auto soundtrack = [&] {
    if (r.aviOutput == 0) return;
    // The first table is indexed by animation, the other two by sound file less one, so wavNumber
    // 3 uses entry 2.
    StoreEntry<uint16_t>(r.soundNumbers, r.animationNumber, m.wavNumber);
    StoreEntry<uint16_t>(r.soundRepeats, int64_t{m.wavNumber} - 1, 1);
    StoreEntry<uint16_t>(r.soundIntervals, int64_t{m.wavNumber} - 1, 0);
  };
  if (m.soundNumber != 0) {
    play.number = m.soundNumber;
    assembly::WriteEffectMediaPlaySound(r.workFolder, play);
    soundtrack();
    // The sound has now written the animation's fragments, so a movie in the same record must add
    // to them.
    play.appendToFragments = true;
  }
  if (m.movieNumber != 0) {
    play.number = m.movieNumber;
    play.videoClick = r.videoClick != 0;
    assembly::WriteEffectMediaPlayMovie(r.workFolder, play);
    soundtrack();
    if (mediaTableRecord && r.aviOutput != 0) {
      StoreEntry<uint16_t>(r.movieNumbers, r.animationNumber, m.movieNumber);
    }
  }
  return m.soundNumber != 0 || m.movieNumber != 0;
}

}  // namespace effects
