#include "engine/assembly/handover.h"

namespace assembly {

const HandoverRule* FindHandoverRule(HandoverState state, HandoverEvent event) {
  for (const HandoverRule& rule : kHandoverRules) {
    if (rule.state == state && rule.event == event) return &rule;
  }
  return nullptr;
}

const CopyRoleRule* FindCopyRoleRule(CopyRole role) {
  for (const CopyRoleRule& rule : kCopyRoleRules) {
    if (rule.role == role) return &rule;
  }
  return nullptr;
}

HandoverAnswer HandoverAnswerOf(HandoverState state, HandoverEvent event) {
  const HandoverRule* rule = FindHandoverRule(state, event);
  return rule != nullptr ? rule->answer : HandoverAnswer::kNever;
}

CopyRole ShownCopy(HandoverState state) {
  for (const HandoverStateRow& row : kHandoverStates) {
    if (row.state == state) return row.shown;
  }
  return CopyRole::kLoading;
}

// A role without a rule takes nothing: the safe answer for a copy the show does not play.
bool CopyTakesClicks(CopyRole role) {
  const CopyRoleRule* rule = FindCopyRoleRule(role);
  return rule != nullptr && rule->takesClicks;
}

bool CopyAnswersLinks(CopyRole role) {
  const CopyRoleRule* rule = FindCopyRoleRule(role);
  return rule != nullptr && rule->answersLinks;
}

bool BarMovesCopy(CopyRole role) {
  const CopyRoleRule* rule = FindCopyRoleRule(role);
  return rule != nullptr && rule->barMoves;
}

std::string CopyClicksStatement(std::string_view loader, CopyRole role) {
  // A copy that answers nothing lets the mouse through to the copy beneath: a slide left over the
  // next slide's ready copy (an uncover) would catch the click on that copy's link.
  const bool mouse = CopyTakesClicks(role) || CopyAnswersLinks(role);
  return std::string(loader) + ".mouseChildren=" + (CopyTakesClicks(role) ? "true" : "false") +
         ";\r\n" + std::string(loader) + ".mouseEnabled=" + (mouse ? "true" : "false") + ";";
}

}  // namespace assembly
