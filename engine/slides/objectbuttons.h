// The buttons of a slide's objects and of its text links: a jump, a hyperlink or a carrier of
// sounds over a character (AVM1 a button, ActionScript 3 the character's sprite with its
// handler), and the click and mouse-over sounds on it. Shapes and text links share them.
#pragma once

#include <cstdint>
#include <string>

namespace driver {

struct Conversion;

enum class ButtonTrigger : uint8_t { Click, Over };
enum class ButtonKind : uint8_t { None, Jump, Link, SoundsOnly };

struct ButtonAction {
  ButtonKind kind = ButtonKind::None;
  ButtonTrigger trigger = ButtonTrigger::Click;
  std::string target;  // the jump's label or the link's address
};

// The label a jump target names (a slide reference when slideReference), "" when it leads
// nowhere (NextSlide on the last slide, an unknown slide).
std::string ResolveButtonLabel(const Conversion& c, const std::string& target, bool slideReference);

// Writes the action's button `buttonId` over the character `picture` into the current movie.
// 0 when made (`sprite`: it is an ActionScript 3 sprite, placed under its name); else nothing
// was written and the id is not to be placed. clickSound: the name of the click sound that goes
// with the button ("" none).
int32_t WriteObjectButton(Conversion& c, const ButtonAction& action, uint16_t picture,
                          uint16_t buttonId, bool& sprite, const std::string& clickSound = {});

// The click and over sounds (DefineSound ids, 0 for none) on the button or sprite `character`;
// a click sound the main movie plays for the button is left out.
void WriteObjectSoundButtons(Conversion& c, uint16_t clickSound, uint16_t overSound,
                             uint16_t character);

}  // namespace driver
