// The divided show's hand-over protocol: every state meets every event with exactly one rule, every
// copy role has its click and bar rule, and the two tables agree on the copy a viewer sees.
#include "engine/assembly/handover.h"

#include <gtest/gtest.h>

#include <string>

namespace assembly {
namespace {

constexpr auto kStates = static_cast<size_t>(HandoverState::kCount);
constexpr auto kEvents = static_cast<size_t>(HandoverEvent::kCount);
constexpr auto kRoles = static_cast<size_t>(CopyRole::kCount);

TEST(Handover, EveryStateMeetsEveryEventWithExactlyOneRule) {
  int count[kStates][kEvents] = {};
  for (const HandoverRule& rule : kHandoverRules) {
    ASSERT_LT(static_cast<size_t>(rule.state), kStates);
    ASSERT_LT(static_cast<size_t>(rule.event), kEvents);
    ++count[static_cast<size_t>(rule.state)][static_cast<size_t>(rule.event)];
    EXPECT_FALSE(std::string(rule.why).empty());
  }
  for (size_t s = 0; s < kStates; ++s) {
    for (size_t e = 0; e < kEvents; ++e)
      EXPECT_EQ(count[s][e], 1) << "state " << s << " event " << e;
  }
}

TEST(Handover, EveryCopyRoleHasOneClickAndBarRuleAndEveryStateItsShownCopy) {
  int roles[kRoles] = {};
  for (const CopyRoleRule& rule : kCopyRoleRules) {
    ASSERT_LT(static_cast<size_t>(rule.role), kRoles);
    ++roles[static_cast<size_t>(rule.role)];
    EXPECT_FALSE(std::string(rule.why).empty());
  }
  for (size_t r = 0; r < kRoles; ++r) EXPECT_EQ(roles[r], 1) << "role " << r;
  int states[kStates] = {};
  for (const HandoverStateRow& row : kHandoverStates) ++states[static_cast<size_t>(row.state)];
  for (size_t s = 0; s < kStates; ++s) EXPECT_EQ(states[s], 1) << "state " << s;
}

// A click on the slide is taken exactly where the copy a viewer sees takes clicks (a link's also
// where that copy's links are answered for it), and the knob,
// play and pause act exactly where the bar may move that copy: a click is taken whole or not at
// all.
TEST(Handover, ClicksAndTheKnobFollowTheShownCopysRole) {
  for (const HandoverStateRow& row : kHandoverStates) {
    const auto s = static_cast<int>(row.state);
    const bool clicks = CopyTakesClicks(row.shown);
    EXPECT_EQ(HandoverAnswerOf(row.state, HandoverEvent::kSlideClick),
              clicks ? HandoverAnswer::kTaken : HandoverAnswer::kDropped)
        << "state " << s;
    EXPECT_EQ(HandoverAnswerOf(row.state, HandoverEvent::kLinkClick) == HandoverAnswer::kDropped,
              !clicks && !CopyAnswersLinks(row.shown))
        << "state " << s;
    for (const HandoverEvent bar : {HandoverEvent::kKnobDrag, HandoverEvent::kPlayPause}) {
      EXPECT_EQ(HandoverAnswerOf(row.state, bar),
                BarMovesCopy(row.shown) ? HandoverAnswer::kTaken : HandoverAnswer::kDropped)
          << "state " << s << " event " << static_cast<int>(bar);
    }
  }
}

// A jump is never half-taken: the bar's buttons and the index answer alike, and a jump from a
// state with loads under way supersedes them, is held whole until a state takes it, or is dropped
// where no slide is there to end.
TEST(Handover, JumpsAreTakenWholeOrDropped) {
  for (const HandoverStateRow& row : kHandoverStates) {
    const HandoverAnswer bar = HandoverAnswerOf(row.state, HandoverEvent::kBarButton);
    EXPECT_EQ(HandoverAnswerOf(row.state, HandoverEvent::kIndexItem), bar);
    EXPECT_TRUE(bar == HandoverAnswer::kSupersedes || bar == HandoverAnswer::kDropped ||
                bar == HandoverAnswer::kTaken || bar == HandoverAnswer::kKept)
        << "state " << static_cast<int>(row.state);
  }
  EXPECT_EQ(HandoverAnswerOf(HandoverState::kFirstSlideLoads, HandoverEvent::kBarButton),
            HandoverAnswer::kDropped);
}

}  // namespace
}  // namespace assembly
