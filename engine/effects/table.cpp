/*
 * Maps an effect name, within a pass, to the function that writes the effect and to the settings
 * that go with it: its form, its visibility kind and the record update made afterwards. The rows
 * are constant, so there is no registration step and no changing state, and lookups can come at
 * any time and in any order. FindEffectRow scans the rows and hands out a pointer to one of them.
 * BringsObjectIn builds on that lookup and adds tests of the generator, the build type and the
 * visibility. EffectNameTable exposes the same rows to callers that walk through them.
 */
#include "engine/effects/table.h"

#include <array>

#include "engine/effects/generators.h"

namespace effects {
namespace {

using F = EffectForm;
using V = EffectVisibility;
using U = EffectRecordUpdate;

// "MediaPlay" has its own call in the dispatcher; its row only places it in the passes.
constexpr std::array<EffectNameRow, kEffectNameCount> kRows = {{
    {"Appear", kBothPasses, F::Appear, WriteEffectAppear, V::EntranceExit, U::None},
    {"ArcUp", kBothPasses, F::Path, WriteEffectArcUp, V::EntranceExit, U::EndPosition},
    {"Ascend", kBothPasses, F::Standard, WriteEffectAscend, V::EntranceExit, U::None},
    {"Blast", kBothPasses, F::Colour, WriteEffectBlast, V::Emphasis, U::None},
    {"Blinds", kBothPasses, F::Mask, WriteEffectBlinds, V::EntranceExit, U::None},
    {"Blink", kBothPasses, F::Standard, WriteEffectBlink, V::Emphasis, U::None},
    {"BoldFlash", kTextPass, F::Standard, WriteEffectBoldFlash, V::Emphasis, U::None},
    {"BoldReveal", kTextPass, F::Restyle, WriteEffectBoldReveal, V::Emphasis, U::FinalCharacterId},
    {"Boomerang", kBothPasses, F::Standard, WriteEffectBoomerang, V::EntranceExit, U::None},
    {"Bounce", kBothPasses, F::Mask, WriteEffectBounce, V::EntranceExit, U::None},
    {"Box", kBothPasses, F::Mask, WriteEffectBox, V::EntranceExit, U::None},
    {"BrushOnColor", kTextPass, F::Colour, WriteEffectBrushOnColor, V::Emphasis, U::None},
    {"BrushOnUnderline", kTextPass, F::Restyle, WriteEffectBrushOnUnderline, V::Emphasis, U::FinalCharacterId},
    {"CenterRevolve", kBothPasses, F::Standard, WriteEffectCenterRevolve, V::EntranceExit, U::None},
    {"ChangeFillColor", kWholePass, F::ColourResult, WriteEffectChangeFillColor, V::Emphasis, U::EndFillFromOut},
    {"ChangeFont", kTextPass, F::RestyleFont, WriteEffectChangeFont, V::Emphasis, U::FinalCharacterId},
    {"ChangeFontColor", kTextPass, F::FontColour, WriteEffectChangeFontColor, V::Emphasis, U::TextEndFill},
    {"ChangeFontSize", kTextPass, F::Appear, WriteEffectChangeFontSize, V::Emphasis, U::None},
    {"ChangeFontStyle", kTextPass, F::RestyleStyle, WriteEffectChangeFontStyle, V::Emphasis, U::FinalCharacterId},
    {"ChangeLineColor", kBothPasses, F::LineColour, WriteEffectChangeLineColor, V::Emphasis, U::EndLineColor},
    {"Checkerboard", kBothPasses, F::Mask, WriteEffectCheckerboard, V::EntranceExit, U::None},
    {"Circle", kBothPasses, F::Mask, WriteEffectCircle, V::EntranceExit, U::None},
    {"ColorBlend", kBothPasses, F::Colour, WriteEffectColorBlend, V::Emphasis, U::None},
    {"ColorReveal", kTextPass, F::Colour, WriteEffectColorReveal, V::EntranceExit, U::None},
    {"ColorWave", kTextPass, F::Colour, WriteEffectColorWave, V::Emphasis, U::None},
    {"ComplementaryColor", kBothPasses, F::Tint, WriteEffectComplementaryColor, V::Emphasis, U::None},
    {"ComplementaryColor2", kBothPasses, F::Tint, WriteEffectComplementaryColor2, V::Emphasis, U::None},
    {"ContrastingColor", kBothPasses, F::Tint, WriteEffectContrastingColor, V::Emphasis, U::None},
    {"Crawl", kBothPasses, F::Short, WriteEffectCrawl, V::EntranceExit, U::None},
    {"Credits", kBothPasses, F::Standard, WriteEffectCredits, V::Transient, U::None},
    {"Darken", kBothPasses, F::Standard, WriteEffectDarken, V::Emphasis, U::None},
    {"Desaturate", kBothPasses, F::Standard, WriteEffectDesaturate, V::Emphasis, U::None},
    {"Descend", kBothPasses, F::Standard, WriteEffectDescend, V::EntranceExit, U::None},
    {"Diamond", kBothPasses, F::Mask, WriteEffectDiamond, V::EntranceExit, U::None},
    {"Dissolve", kBothPasses, F::Mask, WriteEffectDissolve, V::EntranceExit, U::None},
    {"EaseIn", kBothPasses, F::Mask, WriteEffectEaseIn, V::EntranceExit, U::None},
    {"Expand", kBothPasses, F::Standard, WriteEffectExpand, V::EntranceExit, U::None},
    {"Fade", kBothPasses, F::Short, WriteEffectFade, V::EntranceExit, U::None},
    {"FadedSwivel", kBothPasses, F::Standard, WriteEffectFadedSwivel, V::EntranceExit, U::None},
    {"FadedZoom", kBothPasses, F::Standard, WriteEffectFadedZoom, V::EntranceExit, U::None},
    {"FlashBulb", kBothPasses, F::Standard, WriteEffectFlashBulb, V::Emphasis, U::None},
    {"FlashOnce", kBothPasses, F::Short, WriteEffectFlashOnce, V::Transient, U::None},
    {"Flicker", kBothPasses, F::Colour, WriteEffectFlicker, V::Emphasis, U::None},
    {"Flip", kBothPasses, F::Standard, WriteEffectFlip, V::EntranceExit, U::None},
    {"Float", kBothPasses, F::Standard, WriteEffectFloat, V::EntranceExit, U::None},
    {"Fly", kBothPasses, F::Short, WriteEffectFly, V::EntranceExit, U::None},
    {"Fold", kBothPasses, F::Standard, WriteEffectFold, V::EntranceExit, U::None},
    {"Glide", kBothPasses, F::Standard, WriteEffectGlide, V::EntranceExit, U::None},
    {"GrowAndTurn", kBothPasses, F::Standard, WriteEffectGrowAndTurn, V::EntranceExit, U::None},
    {"GrowShrink", kBothPasses, F::Size, WriteEffectGrowShrink, V::Emphasis, U::Size},
    {"GrowWithColor", kTextPass, F::Colour, WriteEffectGrowWithColor, V::Emphasis, U::None},
    {"Lighten", kBothPasses, F::Standard, WriteEffectLighten, V::Emphasis, U::None},
    {"LightSpeed", kBothPasses, F::Standard, WriteEffectLightSpeed, V::EntranceExit, U::None},
    {"MediaPlay", kWholePass, F::Short, nullptr, V::None, U::None},
    {"Peek", kBothPasses, F::Mask, WriteEffectPeek, V::EntranceExit, U::None},
    {"Pinwheel", kBothPasses, F::Standard, WriteEffectPinwheel, V::EntranceExit, U::None},
    {"Plus", kBothPasses, F::Mask, WriteEffectPlus, V::EntranceExit, U::None},
    {"RandomBars", kBothPasses, F::Mask, WriteEffectRandomBars, V::EntranceExit, U::None},
    {"RiseUp", kBothPasses, F::Standard, WriteEffectRiseUp, V::EntranceExit, U::None},
    {"Shimmer", kTextPass, F::Standard, WriteEffectShimmer, V::Emphasis, U::None},
    {"Sling", kBothPasses, F::Standard, WriteEffectSling, V::EntranceExit, U::None},
    {"Spin", kBothPasses, F::Rotation, WriteEffectSpin, V::Emphasis, U::Rotation},
    {"Spinner", kBothPasses, F::Standard, WriteEffectSpinner, V::EntranceExit, U::None},
    {"Spiral", kBothPasses, F::Standard, WriteEffectSpiral, V::EntranceExit, U::None},
    {"Split", kBothPasses, F::Mask, WriteEffectSplit, V::EntranceExit, U::None},
    {"Stretch", kBothPasses, F::Standard, WriteEffectStretch, V::EntranceExit, U::None},
    {"Stretchy", kBothPasses, F::Short, WriteEffectStretchy, V::EntranceExit, U::None},
    {"Strips", kBothPasses, F::Mask, WriteEffectStrips, V::EntranceExit, U::None},
    {"StyleEmphasis", kTextPass, F::RestylePreset, WriteEffectStyleEmphasis, V::Emphasis, U::FinalCharacterId},
    {"Swish", kBothPasses, F::Standard, WriteEffectSwish, V::EntranceExit, U::None},
    {"Swivel", kBothPasses, F::Standard, WriteEffectSwivel, V::EntranceExit, U::None},
    {"Teeter", kBothPasses, F::Colour, WriteEffectTeeter, V::Emphasis, U::None},
    {"ThinLine", kBothPasses, F::Standard, WriteEffectThinLine, V::EntranceExit, U::None},
    {"Transparency", kBothPasses, F::Opacity, WriteEffectTransparency, V::Emphasis, U::None},
    {"Unfold", kBothPasses, F::Standard, WriteEffectUnfold, V::EntranceExit, U::None},
    {"VerticalGrow", kBothPasses, F::GrowColour, WriteEffectVerticalGrow, V::Emphasis, U::None},
    {"Wave", kBothPasses, F::Wave, WriteEffectWave, V::Emphasis, U::EndPosition},
    {"Wedge", kBothPasses, F::Mask, WriteEffectWedge, V::EntranceExit, U::None},
    {"Wheel", kBothPasses, F::Wheel, WriteEffectWheel, V::EntranceExit, U::None},
    {"Whip", kBothPasses, F::Standard, WriteEffectWhip, V::EntranceExit, U::None},
    {"Wipe", kBothPasses, F::Mask, WriteEffectWipe, V::EntranceExit, U::None},
    {"Zip", kBothPasses, F::Standard, WriteEffectZip, V::EntranceExit, U::None},
    {"Zoom", kBothPasses, F::Standard, WriteEffectZoom, V::EntranceExit, U::None},
}};

}  // namespace

// The span views kRows itself, which has static storage, so the span and pointers into it stay
// valid for the whole run and nothing has to be freed. Its length is kEffectNameCount, not the
// number of rows written out: a row too many fails to compile, but a missing one leaves an empty
// row at the end, with a null name and passes 0. Adding or removing an effect therefore means
// changing that constant in table.h too. Code that walks the span must also expect a null
// generator, as in the "MediaPlay" row.
std::span<const EffectNameRow> EffectNameTable() { return kRows; }

// Tests the pass bits, then the full name, and returns the first row that meets both. "BoldFlash"
// is found with kTextPass (2 & 2) but not with kWholePass (2 & 1 = 0), and "fade" does not find
// "Fade". The pass is a mask: kBothPasses accepts a row of either pass, and 0 accepts none. The
// scan is linear and needs no sorted rows, but if two rows shared a name and a pass, the earlier
// would hide the later. A row that is found can still lack a generator, so check the pointer first
// and then that field.
const EffectNameRow* FindEffectRow(std::string_view name, uint8_t pass) {
  for (const EffectNameRow& row : kRows) {
    if ((row.passes & pass) != 0 && name == row.name) return &row;
  }
  return nullptr;
}

// The null test has to come first, because a name that is unknown or belongs to another pass has
// no row to read. Only the low 16 bits of buildType count, so 0x10008 is accepted like 8. With 8,
// "Fade" gives true; "Spin" gives false because its visibility is Emphasis, and "MediaPlay"
// because it has no generator. With other low bits the answer is false even for "Fade". The
// visibility chosen for a new row thus also decides whether its object counts as brought in, with
// no change needed here.
bool BringsObjectIn(std::string_view name, uint8_t pass, int32_t buildType) {
  const EffectNameRow* row = FindEffectRow(name, pass);
  return row != nullptr && row->generator != nullptr && (buildType & 0xFFFF) == 8 &&
         (row->visibility == EffectVisibility::EntranceExit ||
          row->visibility == EffectVisibility::Transient);
}

}  // namespace effects
