// The divided show's hand-over between the main movie, its holders, the copies of a slide movie
// and the control bar, written once: for each state of the shown slide (as the main movie sees
// it) and each event of the show or of a viewer, one rule; for each role a copy plays, whether it
// takes the slide's clicks and whether the bar may play, stop or move it. The writers of both
// script versions take their decisions from here, so a rule changed here changes both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace assembly {

// The roles of a slide movie's copy.
enum class CopyRole : uint8_t {
  kLoading,    // its load is under way
  kLead,       // ActionScript 1: plays the slide from the transition's end until the copy at 6 does
  kReady,      // stands for the slide's transition, or for its change without one
  kPlaying,    // the copy at 6 (ActionScript 3: mainloader) that plays the slide
  kLastState,  // stands at the slide's last state: the copy at 3, and any copy of a slide left
  kCount
};

struct CopyRoleRule {
  CopyRole role;
  bool takesClicks;
  // It takes no click itself, but a click on one of its slide's links is answered as that link
  // would answer it (the jump and its sound), through the main movie.
  bool answersLinks;
  bool barMoves;  // the bar's play, pause, knob and slider track
  const char* why;
};

inline constexpr CopyRoleRule kCopyRoleRules[] = {
    {CopyRole::kLoading, false, false, false,
     "a copy clicked or moved before its first frame never reports its start, and the show "
     "stands"},
    {CopyRole::kLead, true, false, false,
     "it plays the slide, as one movie's slide takes clicks; the bar holds the copy at 6 only"},
    {CopyRole::kReady, false, true, false,
     "it stands for the change: a click there sent the main movie to its end for good; a click "
     "on its link is the slide's link's, as the single movie's copy takes it"},
    {CopyRole::kPlaying, true, false, true, "it plays the slide: clicks and the bar act on it"},
    {CopyRole::kLastState, false, false, false,
     "it stands for the next transition, its slide left or not yet played; played on by the "
     "bar, it jumps to its own end and the show goes back. It takes no mouse: a click on it "
     "reaches the next slide's copy beneath, whose link answers it as in one movie"},
};

// The states of the shown slide, as the main movie sees it.
enum class HandoverState : uint8_t {
  kFirstSlideLoads,   // slide 1's first copy loads; its navigation variables are not set yet
  kTransitionIn,      // the slide's transition plays over its ready copy (AS1: the lead loads)
  kLeadPlays,         // ActionScript 1: the lead plays while the copy at 6 loads
  kPlayingLastLoads,  // the copy at 6 plays while the copy at 3 loads
  kCopiesStand,       // both copies stand (copyslide); the next slide's copy may load ahead
  kJumpEnd,           // a jump's end sequence: the copies to their last state, then the target
  kCount
};

enum class HandoverEvent : uint8_t {
  kLoadCompletes,
  kSlideEnds,
  kSlideClick,  // a click on the slide: a step, or the slide's end
  kLinkClick,   // a shape's or a text's jump
  kBarButton,   // next, previous, first, last
  kIndexItem,
  kKnobDrag,  // a press, drag or release of the knob, a click on the slider's track
  kPlayPause,  // the bar's play or pause
  kCount
};

enum class HandoverAnswer : uint8_t {
  kAdvances,  // the hand-over goes on to its next state
  kKept,      // held in the main movie's variables until the state that answers it
  kTaken,     // taken whole
  // Taken whole: the loads under way are left. A copy whose load a jump has left (ActionScript
  // 3: its Loader out of its holder, or the holder off the main movie's timeline) finds no main
  // movie: it stops at its start and sends nothing.
  kSupersedes,
  kDropped,  // not taken at all
  kNever,    // cannot come in this state
};

struct HandoverStateRow {
  HandoverState state;
  CopyRole shown;  // the copy a viewer sees and clicks
};

inline constexpr HandoverStateRow kHandoverStates[] = {
    {HandoverState::kFirstSlideLoads, CopyRole::kLoading},
    {HandoverState::kTransitionIn, CopyRole::kReady},
    {HandoverState::kLeadPlays, CopyRole::kLead},
    {HandoverState::kPlayingLastLoads, CopyRole::kPlaying},
    {HandoverState::kCopiesStand, CopyRole::kPlaying},
    {HandoverState::kJumpEnd, CopyRole::kLastState},
};

struct HandoverRule {
  HandoverState state;
  HandoverEvent event;
  HandoverAnswer answer;
  const char* why;
};

// clang-format off
inline constexpr HandoverRule kHandoverRules[] = {
    {HandoverState::kFirstSlideLoads, HandoverEvent::kLoadCompletes, HandoverAnswer::kAdvances,
     "the copy shows and the slide's navigation variables are set"},
    {HandoverState::kFirstSlideLoads, HandoverEvent::kSlideEnds, HandoverAnswer::kNever,
     "no slide plays yet"},
    {HandoverState::kFirstSlideLoads, HandoverEvent::kSlideClick, HandoverAnswer::kDropped,
     "the loading copy takes no clicks"},
    {HandoverState::kFirstSlideLoads, HandoverEvent::kLinkClick, HandoverAnswer::kDropped,
     "the loading copy takes no clicks"},
    {HandoverState::kFirstSlideLoads, HandoverEvent::kBarButton, HandoverAnswer::kDropped,
     "no slide to end: nowslide is set after the first load"},
    {HandoverState::kFirstSlideLoads, HandoverEvent::kIndexItem, HandoverAnswer::kDropped,
     "no slide to end: nowslide is set after the first load"},
    {HandoverState::kFirstSlideLoads, HandoverEvent::kKnobDrag, HandoverAnswer::kDropped,
     "no copy plays: a press before framestart is a frame starts no drag, and its release moves "
     "nothing"},
    {HandoverState::kFirstSlideLoads, HandoverEvent::kPlayPause, HandoverAnswer::kDropped,
     "no copy plays; one movie drops them too before slide 1's range is set: its movie stopped "
     "there stood where the others played on"},

    {HandoverState::kTransitionIn, HandoverEvent::kLoadCompletes, HandoverAnswer::kKept,
     "the lead loaded meanwhile plays from the transition's end"},
    {HandoverState::kTransitionIn, HandoverEvent::kSlideEnds, HandoverAnswer::kNever,
     "the slide has not started"},
    {HandoverState::kTransitionIn, HandoverEvent::kSlideClick, HandoverAnswer::kDropped,
     "the ready copy stands for the transition"},
    {HandoverState::kTransitionIn, HandoverEvent::kLinkClick, HandoverAnswer::kKept,
     "the main movie answers the ready copy's link: its sound at once; its jump, if it has one, "
     "is held as the bar's (a web link: its address at once)"},
    {HandoverState::kTransitionIn, HandoverEvent::kBarButton, HandoverAnswer::kKept,
     "held (jumphold 2, nextlabel set) until the copy at 6 plays the slide, then taken: the copy "
     "shown lies at a depth the closing frames empty, and a jump at once blanked the movie area "
     "(slide 1: the holders' black) until the end sequence's loads; next and previous are the "
     "held jump's target's neighbours from the hold on, as one movie shows the target at once"},
    {HandoverState::kTransitionIn, HandoverEvent::kIndexItem, HandoverAnswer::kKept,
     "as the bar's buttons"},
    {HandoverState::kTransitionIn, HandoverEvent::kKnobDrag, HandoverAnswer::kDropped,
     "no copy of the slide plays"},
    {HandoverState::kTransitionIn, HandoverEvent::kPlayPause, HandoverAnswer::kDropped,
     "the slide left keeps its copy: played on, it jumps to its own end; the main movie runs the "
     "change and keeps its waits, so one movie drops them too before the slide's first frame: "
     "stopped there it stood in the change where the others went on to the slide"},

    {HandoverState::kLeadPlays, HandoverEvent::kLoadCompletes, HandoverAnswer::kAdvances,
     "the copy at 6 takes over at the frame the lead has reached"},
    {HandoverState::kLeadPlays, HandoverEvent::kSlideEnds, HandoverAnswer::kKept,
     "the lead's send clears endwait; the copy at 6 shows the rest frame"},
    {HandoverState::kLeadPlays, HandoverEvent::kSlideClick, HandoverAnswer::kTaken,
     "the lead plays the slide"},
    {HandoverState::kLeadPlays, HandoverEvent::kLinkClick, HandoverAnswer::kKept,
     "the sound plays in the main movie; the jump is held as the bar's"},
    {HandoverState::kLeadPlays, HandoverEvent::kBarButton, HandoverAnswer::kKept,
     "held as in the slide's transition (next and previous from the target held): the lead "
     "lies at a depth the closing frames empty"},
    {HandoverState::kLeadPlays, HandoverEvent::kIndexItem, HandoverAnswer::kKept,
     "as the bar's buttons"},
    {HandoverState::kLeadPlays, HandoverEvent::kKnobDrag, HandoverAnswer::kDropped,
     "the bar holds the copy at 6, which loads"},
    {HandoverState::kLeadPlays, HandoverEvent::kPlayPause, HandoverAnswer::kDropped,
     "the bar holds the copy at 6, which loads"},

    {HandoverState::kPlayingLastLoads, HandoverEvent::kLoadCompletes, HandoverAnswer::kAdvances,
     "both copies stand (copyslide)"},
    {HandoverState::kPlayingLastLoads, HandoverEvent::kSlideEnds, HandoverAnswer::kKept,
     "endwait 0 until the next slide's load looks"},
    {HandoverState::kPlayingLastLoads, HandoverEvent::kSlideClick, HandoverAnswer::kTaken,
     "the playing copy takes clicks from the frame it plays in"},
    {HandoverState::kPlayingLastLoads, HandoverEvent::kLinkClick, HandoverAnswer::kTaken,
     "the playing copy goes to its last state and the end sequence waits for the copy at 3's "
     "load under way, in its last state already; the sound plays in the main movie"},
    {HandoverState::kPlayingLastLoads, HandoverEvent::kBarButton, HandoverAnswer::kTaken,
     "the playing copy goes to its last state and the end sequence waits for the copy at 3's "
     "load under way: loading both copies again held the target back by about 8 frames, which "
     "one movie shows at once"},
    {HandoverState::kPlayingLastLoads, HandoverEvent::kIndexItem, HandoverAnswer::kTaken,
     "the playing copy goes to its last state and the end sequence waits for the copy at 3's "
     "load under way"},
    {HandoverState::kPlayingLastLoads, HandoverEvent::kKnobDrag, HandoverAnswer::kTaken,
     "the knob moves the playing copy, which has loaded"},
    {HandoverState::kPlayingLastLoads, HandoverEvent::kPlayPause, HandoverAnswer::kTaken,
     "the playing copy plays or stops"},

    {HandoverState::kCopiesStand, HandoverEvent::kLoadCompletes, HandoverAnswer::kKept,
     "the next slide's copy loaded ahead waits for the slide's end"},
    {HandoverState::kCopiesStand, HandoverEvent::kSlideEnds, HandoverAnswer::kAdvances,
     "the next slide's transition starts once its copy has loaded"},
    {HandoverState::kCopiesStand, HandoverEvent::kSlideClick, HandoverAnswer::kTaken,
     "the playing copy takes the slide's clicks"},
    {HandoverState::kCopiesStand, HandoverEvent::kLinkClick, HandoverAnswer::kSupersedes,
     "the playing copy goes to its last state and the target's load starts at once; the jump's "
     "sound plays in the main movie, as the jump unloads the slide movie"},
    {HandoverState::kCopiesStand, HandoverEvent::kBarButton, HandoverAnswer::kSupersedes,
     "the playing copy goes to its last state and the target's load starts at once"},
    {HandoverState::kCopiesStand, HandoverEvent::kIndexItem, HandoverAnswer::kSupersedes,
     "the playing copy goes to its last state and the target's load starts at once"},
    {HandoverState::kCopiesStand, HandoverEvent::kKnobDrag, HandoverAnswer::kTaken,
     "the knob moves the playing copy, never the main movie, which runs the hand-over"},
    {HandoverState::kCopiesStand, HandoverEvent::kPlayPause, HandoverAnswer::kTaken,
     "the playing copy plays or stops, never the main movie"},

    {HandoverState::kJumpEnd, HandoverEvent::kLoadCompletes, HandoverAnswer::kAdvances,
     "the next copy loads in its last state, then the show goes to the target"},
    {HandoverState::kJumpEnd, HandoverEvent::kSlideEnds, HandoverAnswer::kDropped,
     "the slide is left: endwait is 0 already"},
    {HandoverState::kJumpEnd, HandoverEvent::kSlideClick, HandoverAnswer::kDropped,
     "the copies of the slide left take no clicks"},
    {HandoverState::kJumpEnd, HandoverEvent::kLinkClick, HandoverAnswer::kDropped,
     "the copies of the slide left take no clicks"},
    {HandoverState::kJumpEnd, HandoverEvent::kBarButton, HandoverAnswer::kSupersedes,
     "nextlabel names the newer target; ActionScript 3: the end sequence goes on with the load "
     "under way (the slide left's, whatever the target), ActionScript 1: it starts again and "
     "waits for the latest load under way; next and previous are the jump's target's neighbours "
     "in both, as one movie shows the target at once (the last slide's next is that slide: the "
     "show's end from here showed the slide left)"},
    {HandoverState::kJumpEnd, HandoverEvent::kIndexItem, HandoverAnswer::kSupersedes,
     "nextlabel names the newer target; ActionScript 3: the end sequence goes on with the load "
     "under way (the slide left's, whatever the target), ActionScript 1: it starts again"},
    {HandoverState::kJumpEnd, HandoverEvent::kKnobDrag, HandoverAnswer::kDropped,
     "the jump asked first goes on, also for a press in the jump's own frame, in every form (one "
     "movie: past the slide's last frame): no copy plays, the bar holds none (ActionScript 3: "
     "mainloader is null; ActionScript 1: the copy at 6 has its idle press) until the target's "
     "plays; the copy left, moved to its end, would take the show on from the slide left"},
    {HandoverState::kJumpEnd, HandoverEvent::kPlayPause, HandoverAnswer::kDropped,
     "no copy plays: the bar holds none until the target's plays; one movie drops them too past "
     "the slide's last frame, the show's end among them: played there it started the show again"},
};
// clang-format on

// The rule of the pair, or nullptr when the table has none.
const HandoverRule* FindHandoverRule(HandoverState state, HandoverEvent event);
const CopyRoleRule* FindCopyRoleRule(CopyRole role);
// The answer of the pair's rule; kNever when the table has none.
HandoverAnswer HandoverAnswerOf(HandoverState state, HandoverEvent event);
CopyRole ShownCopy(HandoverState state);

bool CopyTakesClicks(CopyRole role);
bool CopyAnswersLinks(CopyRole role);
bool BarMovesCopy(CopyRole role);

// ActionScript 3: the statements (two lines, the last without its line end) that give a copy (a
// Loader, or mainloader) the clicks of its role; a copy that neither takes clicks nor answers
// links takes no mouse at all, and a click on it reaches what lies beneath.
std::string CopyClicksStatement(std::string_view loader, CopyRole role);

}  // namespace assembly
