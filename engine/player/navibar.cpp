/*
 * Writes a control bar as a one-frame movie that loads the main movie into a holder and steers it
 * with buttons, a slider and an optional slide index. BuildNavigationBar sets an older bar aside,
 * has ChooseNaviLayout compute the geometry and WriteBar emit the tags, splices in compiled
 * ActionScript 3 unless the script mode is AVM1, and finally rewrites the header. The helpers
 * share a Bar, whose counters hand out character ids and depths, so the order of calls decides
 * both the numbering and what lies on top.
 */
#include "engine/player/navibar.h"

#include <algorithm>

#include "engine/assembly/as3compile.h"
#include "engine/assembly/as3sections.h"
#include "engine/assembly/sprites.h"
#include "engine/assembly/movieload.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/outputstage.h"
#include "engine/core/utils.h"
#include "engine/player/mediainsert.h"
#include "engine/player/naviicons.h"
#include "engine/player/naviwriters.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/glyphtables.h"
#include "engine/swf/header.h"
#include "engine/swf/shaperecords.h"
#include "engine/text/fontmeasure.h"
#include "engine/text/fonttag.h"
#include "engine/text/glyphwriter.h"
#include "platform/codepage.h"
#include "platform/fs.h"

namespace player {
namespace {

// Side of the square buttons in pixels; the scroll buttons take it as their height and the panel's
// width as their width.
constexpr uint32_t kButtonSize = 20;

// Picture slots of the settings, in key order.
enum Picture : size_t { kPlayUp = 0, kPauseUp = 3 };

// State of one bar while it is written. The first three members are references, so the arguments,
// the file pair and the folder name must outlive it.
struct Bar {
  const NaviBarArgs& args;
  swf::MovieFilePair& pair;
  const std::string& folder;
  // WriteBar uses ids 1 and 2 as literals and sets this to 3 before the first Take.
  uint16_t nextId = 1;
  // Depths 1 to 4 are given as literals to the background, the holder, the button row and the
  // index panel.
  uint16_t depth = 5;
  // True when ScriptMode is 1. Otherwise the scripts are collected as ActionScript 3 sections, and
  // buttons get a dummy instance on top to take the mouse.
  bool avm1 = true;
  // Shapes shared by the 20 by 20 buttons: the hit area and the two frames. WriteBar sets them
  // before it defines the first button.
  uint16_t hitSquare = 0, raised = 0, sunken = 0;

  uint16_t Take() { return nextId++; }
  uint16_t TakeDepth() { return depth++; }
};

void Rgb(uint32_t colour, uint8_t& r, uint8_t& g, uint8_t& b) { driver::SplitColorRef(colour, r, g, b); }

int32_t SolidRect(swf::MovieFilePair& pair, uint32_t w, uint32_t h, uint32_t colour,
                  uint16_t id) {
  uint8_t r = 0, g = 0, b = 0;
  Rgb(colour, r, g, b);
  return swf::WriteDefineShapeRect(pair, w, h, r, g, b, id);
}

// A picture state's look, or the icon drawn with the next id.
uint16_t Look(Bar& bar, const std::string& picture, NaviIconWriter icon) {
  if (!picture.empty()) {
    // type stays 0, so no progress animation is wrapped around the picture. InsertMediaFile moves
    // bar.nextId itself.
    MediaInsertArgs media;
    media.workFolder = bar.folder;
    media.file = picture;
    const uint16_t id = InsertMediaFile(bar.pair, media, &bar.nextId);
    if (id != 0) return id;
    // A picture that cannot be used: the state keeps its icon.
  }
  const uint16_t id = bar.Take();
  icon(bar.pair, kButtonSize, kButtonSize, bar.args.buttonColor, bar.args.backColor, id);
  return id;
}

// Lays an icon over a frame shape in a sprite of its own, so that one pair of frames serves many
// buttons: the raised frame for up and over, the sunken one for down.
uint16_t OnFrame(Bar& bar, uint16_t frame, uint16_t icon) {
  const uint16_t id = bar.Take();
  assembly::WriteTwoLayerSprite(bar.pair, bar.folder, frame, 0, 0, icon, 0, 0, id);
  return id;
}

// The invisible instance over a scripted button that takes the mouse, and its hit area.
void WriteNaviButtonDummy(Bar& bar, uint32_t w, uint32_t h, const std::string& dummy,
                          const std::string& hit, int32_t x, int32_t y) {
  // Four ids are used: n the clear shape, n + 1 its sprite, n + 2 the black shape, n + 3 its
  // sprite. With n at 40, sprites 41 and 43 are placed and the counter goes to 44.
  const uint16_t n = bar.nextId;
  swf::WriteDefineShape3RectClear(bar.pair, w, h, n);
  assembly::WriteCharacterSprite(bar.pair, bar.folder, n, static_cast<uint16_t>(n + 1));
  swf::WriteDefineShapeRectBlack(bar.pair, w, h, static_cast<uint16_t>(n + 2));
  assembly::WriteCharacterSprite(bar.pair, bar.folder, static_cast<uint16_t>(n + 2),
                                 static_cast<uint16_t>(n + 3));
  bar.nextId = static_cast<uint16_t>(n + 4);
  swf::WritePlaceObject2Named(bar.pair, n + 1, bar.TakeDepth(), x, y, 0, dummy);
  swf::WritePlaceObject2Named(bar.pair, n + 3, bar.TakeDepth(), x, y, 0, hit);
  // The variables must carry the same names as the two instances just placed, or the script could
  // not reach them.
  assembly::AddVarDeclaration(bar.folder,
                              "public var " + dummy + ";\r\npublic var " + hit + ";\r\n");
  // The hit sprite is hidden and deaf to the mouse, yet its shape still bounds the dummy, because
  // the player tests a hitArea even when it is invisible.
  assembly::AppendLoadCompleteSection(
      bar.folder, hit + ".visible=false;\r\n" + dummy + ".hitArea=" + hit + ";\r\n" + dummy +
                      ".buttonMode=true;\r\n" + hit + ".mouseEnabled=false;\r\n");
}

struct ButtonSpec {
  NaviButton kind;
  const char* name;
  NaviIconWriter normal, over;
  // Offset from the left edge of the button row.
  int32_t x;
  const char* click;  // ActionScript 3 jump of the slide buttons
};

// Play: its own bevelled icons; pause: icons on the shared frames; both may use pictures.
uint16_t DefinePlayOrPause(Bar& bar, bool play) {
  const auto& pics = bar.args.pictures;
  // Each button has three consecutive slots, for up, over and down: play uses 0 to 2, pause 3 to
  // 5.
  const size_t base = play ? kPlayUp : kPauseUp;
  const std::string& upPic = pics[base];
  const std::string& overPic = pics[base + 1];
  const std::string& downPic = pics[base + 2];
  if (play) {
    const uint16_t up = Look(bar, upPic, WriteNaviPlayIcon);
    const uint16_t over = Look(bar, overPic, WriteNaviPlayIconOver);
    const uint16_t down = Look(bar, downPic, WriteNaviPlayIconDown);
    // Taken after the looks, since a character has to be defined ahead of the tag that refers to
    // it.
    const uint16_t id = bar.Take();
    WriteNaviButton(bar.pair, bar.folder, NaviButton::Play, up, over, down, bar.hitSquare, id,
                    bar.args.division);
    return id;
  }
  // The plain pause icon, shared by the up and down looks; 0 means not drawn yet. It is drawn here
  // when either look has no picture, and otherwise only if one of the pictures fails.
  uint16_t normal = 0;
  if (upPic.empty() || downPic.empty()) {
    normal = bar.Take();
    WriteNaviPauseIcon(bar.pair, kButtonSize, kButtonSize, bar.args.buttonColor,
                       bar.args.backColor, normal);
  }
  // Yields 0 both for an empty slot and for a picture that cannot be used, so one test below
  // covers both.
  auto picture = [&](const std::string& path) -> uint16_t {
    if (path.empty()) return 0;
    MediaInsertArgs media;
    media.workFolder = bar.folder;
    media.file = path;
    return InsertMediaFile(bar.pair, media, &bar.nextId);
  };
  uint16_t up = picture(upPic);
  if (up == 0) {
    // Still 0 here only when both pictures were named and the one for up failed.
    if (normal == 0) {
      normal = bar.Take();
      WriteNaviPauseIcon(bar.pair, kButtonSize, kButtonSize, bar.args.buttonColor,
                         bar.args.backColor, normal);
    }
    up = OnFrame(bar, bar.raised, normal);
  }
  uint16_t over = picture(overPic);
  if (over == 0) {
    const uint16_t icon = bar.Take();
    WriteNaviPauseIconOver(bar.pair, kButtonSize, kButtonSize, bar.args.buttonColor,
                           bar.args.backColor, icon);
    over = OnFrame(bar, bar.raised, icon);
  }
  uint16_t down = picture(downPic);
  if (down == 0) {
    // Still 0 here only when the up look got its picture and the one for down failed.
    if (normal == 0) {
      normal = bar.Take();
      WriteNaviPauseIcon(bar.pair, kButtonSize, kButtonSize, bar.args.buttonColor,
                         bar.args.backColor, normal);
    }
    down = OnFrame(bar, bar.sunken, normal);
  }
  const uint16_t id = bar.Take();
  WriteNaviButton(bar.pair, bar.folder, NaviButton::Pause, up, over, down, bar.hitSquare, id,
                  bar.args.division);
  return id;
}

// The slide and sound buttons always draw their icons: N, N + 1, then up, over, down sprites.
uint16_t DefineIconButton(Bar& bar, const ButtonSpec& looks) {
  // With n at 30, the icons are 30 and 31, the sprites for up, over and down 32 to 34 and the
  // button 35. The normal icon serves twice, raised for up and sunken for down.
  const uint16_t n = bar.Take();
  looks.normal(bar.pair, kButtonSize, kButtonSize, bar.args.buttonColor, bar.args.backColor, n);
  const uint16_t o = bar.Take();
  looks.over(bar.pair, kButtonSize, kButtonSize, bar.args.buttonColor, bar.args.backColor, o);
  const uint16_t up = OnFrame(bar, bar.raised, n);
  const uint16_t over = OnFrame(bar, bar.raised, o);
  const uint16_t down = OnFrame(bar, bar.sunken, n);
  const uint16_t id = bar.Take();
  WriteNaviButton(bar.pair, bar.folder, looks.kind, up, over, down, bar.hitSquare, id,
                  bar.args.division);
  return id;
}

// The dummy's name is formed just as PlaceToggle and PlaceSlideButton form it for
// WriteNaviButtonDummy. The two spellings must stay equal, as the scripts address the instance by
// this name.
NaviPlacement At(uint16_t id, uint16_t depth, int32_t x, int32_t y, const std::string& name) {
  NaviPlacement p;
  p.id = id;
  p.depth = depth;
  p.x = x;
  p.y = y;
  p.name = name;
  p.dummy = name + "dmy";
  return p;
}

// Play, pause and the sound buttons toggle: a one-frame sprite in AVM1, scripted in both.
void PlaceToggle(Bar& bar, NaviButton kind, uint16_t button, int32_t x, int32_t y,
                 const std::string& name) {
  uint16_t placed = button;
  if (bar.avm1) {
    placed = bar.Take();
    assembly::WriteCharacterSpriteAt(bar.pair, bar.folder, button, 0, 0, placed);
  }
  WriteNaviToggleScript(bar.pair, bar.folder, kind, At(placed, bar.TakeDepth(), x, y, name),
                        bar.args.division);
  // Called after the button has taken its depth, so that the dummy's two depths lie above it.
  if (!bar.avm1) WriteNaviButtonDummy(bar, kButtonSize, kButtonSize, name + "dmy", name + "hit", x, y);
}

// In AVM1 a plain placement is enough and the statement strings go unused. In ActionScript 3 they
// go to AddNaviButtonScript, and a dummy is laid over the button; w is its width, 20 for slide
// buttons and the panel's width for scroll buttons.
void PlaceSlideButton(Bar& bar, uint16_t button, int32_t x, int32_t y, const std::string& name,
                      const std::string& click, const std::string& up, const std::string& over,
                      const std::string& down, const std::string& out, uint32_t w) {
  if (bar.avm1) {
    swf::WritePlaceObject2(bar.pair, button, bar.TakeDepth(), x, y, 0, 255);
    return;
  }
  AddNaviButtonScript(bar.pair, bar.folder, click, up, over, down, out,
                      At(button, bar.TakeDepth(), x, y, name));
  WriteNaviButtonDummy(bar, w, kButtonSize, name + "dmy", name + "hit", x, y);
}

// ---- Slide index ----

// The title's glyphs, font and text; returns the text height (18 px per line).
int32_t WriteNaviIndexTitle(Bar& bar, const std::string& text, uint32_t maxWidth) {
  const std::vector<NaviIndexChar> chars = ParseNaviIndexText(text);
  swf::CreateCodeTableFile(bar.folder);
  // The font takes the counter's present value and the text the id after it, which BuildIndex
  // counts on when it places the title.
  const uint16_t fontId = bar.nextId;
  int32_t x = 0, y = 0, n = 0;
  for (const NaviIndexChar& ch : chars) {
    // The same face is used to measure and to draw, as the measured width sets where the next
    // character goes.
    const std::string face =
        ch.font.empty() ? std::string(driver::Settings().DefaultFontName) : ch.font;
    const int32_t w = text::MeasureCharWidth(ch.code, 12, face);
    // Lines break between characters, not words. With a maxWidth of 194, a character 8 wide at x
    // 188 would end at 196, so it moves to x 0 and 18 down.
    if (static_cast<uint32_t>(x + w) > maxWidth) {
      x = 0;
      y += 18;
    }
    text::CharGlyph glyph;
    glyph.code = ch.code;
    glyph.size = 12;
    glyph.face = face;
    glyph.color = static_cast<int32_t>(bar.args.fontColor);
    glyph.x = x;
    glyph.y = y;
    glyph.width = w;
    glyph.height = 16;
    glyph.workFolder = bar.folder;
    glyph.fileNumber = n + 1;
    glyph.glyphNumber = n + 1;
    glyph.fontId = fontId;
    text::WriteCharGlyphNoLine(bar.pair, glyph);
    x += w;
    ++n;
  }
  if (n > 0) text::WriteFontAndText(bar.pair, n, bar.folder, {}, fontId);
  // The number of ids depends on the glyph count, so this call must get the same n and empty list
  // as WriteFontAndText for the counter to land behind the block.
  bar.nextId = static_cast<uint16_t>(bar.nextId + text::TextBlockIdCount(n, {}));
  // y is the top of the last line: one line gives 18, two give 36, and a text without characters
  // also gives 18.
  return y + 18;
}

// Uses the hit shape and frames made at panel width in BuildIndex, since those kept in Bar are
// only 20 wide.
void PlaceScrollButton(Bar& bar, const NaviLayout& l, bool up, uint16_t hit, uint16_t raised,
                       uint16_t sunken) {
  const NaviBarArgs& a = bar.args;
  const auto w = static_cast<uint32_t>(l.panelW);
  const uint16_t face = bar.Take();
  WriteNaviScrollFace(bar.pair, w, kButtonSize, a.buttonColor, a.backColor, up, face);
  const uint16_t upLook = OnFrame(bar, raised, face);
  const uint16_t downLook = OnFrame(bar, sunken, face);
  const uint16_t button = bar.Take();
  WriteNaviScrollButton(bar.pair, bar.folder, up, upLook, downLook, hit, button);
  // The up button sits at the panel's top edge and the down button ends at its bottom edge: with
  // panelY 7 and panelH 306 it starts at 293 and ends at 313.
  const int32_t y = up ? l.panelY : l.panelY + l.panelH - 20;
  // indexflag signals scrolling: 1 while the up button is held, 2 while the down button is, and
  // back to 0 on release, on entering and on leaving.
  const std::string zero = "indexflag=0;\r\n";
  PlaceSlideButton(bar, button, l.panelX, y, up ? "indexupbtn" : "indexdownbtn", "", zero, zero,
                   up ? "indexflag=1;\r\n" : "indexflag=2;\r\n", zero, w);
}

// Defines a button for each listed slide, gathers them in one sprite and places it behind a mask.
// Scroll buttons and scroll limits are written only when the rows are taller than the panel.
void BuildIndex(Bar& bar, const NaviLayout& l) {
  const NaviBarArgs& a = bar.args;
  uint32_t slides = a.slideCount;
  if (slides > kNaviIndexLimit) {
    driver::LogError("slide index: only the first " + std::to_string(kNaviIndexLimit) + " of " +
                     std::to_string(slides) + " slides are listed");
    slides = kNaviIndexLimit;
  }
  // Rows keep 4 from the panel's edges and the title another 4 from the row's, hence panelW - 8
  // here and panelW - 16 for the text: a panel of 210 gives 202 and 194.
  const auto w = static_cast<uint32_t>(l.panelW - 8);
  std::vector<NaviIndexItem> items;
  int32_t running = 0;
  for (uint32_t i = 1; i <= slides; ++i) {
    // There may be fewer titles than slides; the rest count as untitled.
    const std::string title = i <= a.titles.size() ? a.titles[i - 1] : std::string();
    std::string text = title;
    if (a.indexNumbers != 0) {
      // The titles arrive already encoded, so the number is encoded too before a comma joins them.
      text = EncodeNaviIndexText(std::to_string(i) + ".");
      if (!title.empty()) text += "," + title;
    }
    // A slide with neither number nor title gets no row. i still counts it, so later rows keep
    // jumping to their own slides.
    if (text.empty()) continue;
    // Worked out before WriteNaviIndexTitle moves the counter: the font is at nextId and the text
    // one further.
    const auto titleId = static_cast<uint16_t>(bar.nextId + 1);
    const int32_t h = WriteNaviIndexTitle(bar, text, static_cast<uint32_t>(l.panelW - 16));
    const auto boxH = static_cast<uint32_t>(h + 8);
    // Five ids make a row: n the plain box, n + 1 the outlined one, n + 2 and n + 3 those boxes
    // with the title on top, and n + 4 the button built from them.
    const uint16_t n = bar.nextId;
    SolidRect(bar.pair, w, boxH, 0xFFFFFF, n);
    uint8_t r = 0, g = 0, b = 0;
    Rgb(a.fontColor, r, g, b);
    swf::WriteDefineShapeRectOutlined(bar.pair, w, boxH, 255, 255, 255, r, g, b, 0.5,
                                      static_cast<uint16_t>(n + 1));
    assembly::WriteTwoLayerSpriteAlpha(bar.pair, bar.folder, n, 0, 0, 255, titleId, 4, 4, 255,
                                       static_cast<uint16_t>(n + 2));
    assembly::WriteTwoLayerSpriteAlpha(bar.pair, bar.folder, static_cast<uint16_t>(n + 1), 0, 0,
                                       255, titleId, 4, 4, 255, static_cast<uint16_t>(n + 3));
    WriteNaviGotoSlideButton(bar.pair, bar.folder, static_cast<uint16_t>(n + 2),
                             static_cast<uint16_t>(n + 3), n, i, static_cast<uint16_t>(n + 4),
                             bar.args.division);
    bar.nextId = static_cast<uint16_t>(n + 5);
    NaviIndexItem it;
    it.id = static_cast<uint16_t>(n + 4);
    it.x = 4;
    it.y = running + 4;
    it.slide = i;
    // The same clear sprite and hit sprite as in WriteNaviButtonDummy, but passed on as ids,
    // because the rows are placed inside the list sprite and not on the main timeline.
    if (!bar.avm1) {
      const uint16_t k = bar.nextId;
      swf::WriteDefineShape3RectClear(bar.pair, w, boxH, k);
      assembly::WriteCharacterSprite(bar.pair, bar.folder, k, static_cast<uint16_t>(k + 1));
      swf::WriteDefineShapeRectBlack(bar.pair, w, boxH, static_cast<uint16_t>(k + 2));
      assembly::WriteCharacterSprite(bar.pair, bar.folder, static_cast<uint16_t>(k + 2),
                                     static_cast<uint16_t>(k + 3));
      it.dummy = static_cast<uint16_t>(k + 1);
      it.hit = static_cast<uint16_t>(k + 3);
      bar.nextId = static_cast<uint16_t>(k + 4);
    }
    items.push_back(it);
    // The box is h + 8 high, so 4 remain between rows: a one-line title has h 18, a box of 26, and
    // the next row starts 30 further down.
    running += h + 12;
  }
  if (items.empty()) return;
  // If the rows do not fit, each end gives up 25: a scroll button of 20 and a gap of 5. With
  // panelY 7 and panelH 306, the list starts at 32, the mask is 256 high and ends at 288, and the
  // down button starts at 293.
  const bool fits = running <= l.panelH;
  const int32_t listY = fits ? l.panelY : l.panelY + 25;
  const uint16_t mask = bar.Take();
  swf::WriteDefineShapeRectBlack(bar.pair, static_cast<uint32_t>(l.panelW),
                                 static_cast<uint32_t>(fits ? l.panelH : l.panelH - 50), mask);
  // The mask clips up to the next depth, which the list sprite must then take. Nothing else may
  // call TakeDepth in between, or the list would escape the mask.
  const uint16_t maskDepth = bar.TakeDepth();
  swf::WritePlaceObject2Mask(bar.pair, mask, maskDepth, maskDepth + 1, l.panelX, listY);
  const uint16_t sprite = bar.Take();
  WriteSlideIndexSprite(bar.pair, bar.folder, items, slides, sprite, bar.args.division);
  WriteNaviIndexScript(bar.pair, bar.folder, At(sprite, bar.TakeDepth(), l.panelX, listY, "index"),
                       NaviScrollStep(a.frameRate));
  if (fits) return;
  const auto panelW = static_cast<uint32_t>(l.panelW);
  const uint16_t hit = bar.Take();
  swf::WriteDefineShapeRect(bar.pair, panelW, kButtonSize, 0, 0, 0, hit);
  const uint16_t raised = bar.Take();
  WriteNaviFrameShape(bar.pair, panelW, kButtonSize, true, true, raised);
  const uint16_t sunken = bar.Take();
  WriteNaviFrameShape(bar.pair, panelW, kButtonSize, false, true, sunken);
  PlaceScrollButton(bar, l, true, hit, raised, sunken);
  PlaceScrollButton(bar, l, false, hit, raised, sunken);
  // Limits for the list's y. At the upper limit its last row ends on the mask's lower edge: with
  // panelY 7, panelH 306 and 600 of rows that is -312, and -312 + 600 is 288. The other limit is
  // where the list starts.
  WriteNaviIndexBounds(bar.folder, bar.pair, l.panelY + l.panelH - running - 25, l.panelY + 25);
}

// Builds the ActionScript 3 handler that moves the knob along as the show plays. The frame's place
// between framestart and frameend is scaled to the slider's length of 200 and BASEX is added:
// frame 61 between 11 and 111 gives 100. A nonzero drag leaves the knob alone. The pause flag is
// set on each call and cleared when the frame has changed since the last one.
std::string HolderFrameHandler(uint32_t division) {
  const std::string frame =
      division == 0 ? "mainmc.currentFrame" : "mainmc.mainloader.content.currentFrame";
  // Divided: no copy plays while a slide movie loads (mainloader null, or its content gone); the
  // show stands and the knob stays.
  const std::string noCopy =
      division == 0 ? ""
                    : "if (mainmc.mainloader==null || mainmc.mainloader.content==null) return;";
  std::string t;
  for (const std::string& line :
       {std::string("public function onw001_ENTERFRAME(e:Event):void{"), std::string("try{"),
        std::string("mainmc=loader_obj.content as MovieClip;"), std::string("mainmc.pause=1;"),
        std::string("if (mainmc.drag==0){"), noCopy,
        "if (lastframe!=" + frame + ") { mainmc.pause=0;}",
        "if (" + frame + "<mainmc.framestart) {tmp=0;}",
        "else { tmp=int((" + frame + "-mainmc.framestart)/(mainmc.frameend-mainmc.framestart)*200); }",
        std::string("if (tmp>200) { tmp=200;}"), std::string("tmp=tmp+BASEX;"),
        std::string("sbtn.x=tmp;"), "lastframe=" + frame + ";", std::string("}"),
        std::string("}"), std::string("catch (e:Error){trace(e);}"), std::string("}")}) {
    // noCopy is empty when the show is not divided, and its line is then left out.
    if (!line.empty()) t += line + "\r\n";
  }
  return t;
}

// Everything of the bar's one frame; write errors are found on the pair afterwards.
void WriteBar(Bar& bar, const NaviLayout& l) {
  const NaviBarArgs& a = bar.args;
  swf::MovieFilePair& p = bar.pair;
  const std::string& f = bar.folder;
  SolidRect(p, l.frameWidth, l.frameHeight, a.windowColor, 1);
  swf::WritePlaceObject2(p, 1, 1, 0, 0, 0, 255);

  // The holder, with the main movie fitted into the movie area.
  assembly::WriteEmptySprite(p, f, 2);
  double scale = 1.0;
  if (a.movieWidth == 0 || a.movieHeight == 0) {
    driver::LogError("control bar: the movie size is 0; the movie is shown unscaled");
  } else {
    // The smaller ratio fits both sides and keeps the proportions. A movie of 1280 by 720 in an
    // area of 360 by 270 is scaled by 0.28125 to 360 by 202.5.
    scale = std::min(static_cast<double>(l.areaW) / a.movieWidth,
                     static_cast<double>(l.areaH) / a.movieHeight);
  }
  // Centres the scaled movie in its area. In the example above, with areaY at 7, the holder lies
  // at the area's left edge and at y 40, the fraction being dropped.
  const auto hx = static_cast<int32_t>((l.areaW - scale * a.movieWidth) / 2 + l.areaX);
  const auto hy = static_cast<int32_t>((l.areaH - scale * a.movieHeight) / 2 + l.areaY);
  WriteNaviHolderScript(p, f, At(2, 2, hx, hy, "w001"), scale, a.division);
  // Only the file name goes into the bar, without its folder, so the two movies can be moved
  // together.
  const std::string mainName = driver::GetFileNamePart(a.mainPath);
  if (bar.avm1) {
    swf::WriteLoadMovieAction(p, mainName, "w001");
  } else {
    assembly::AddVarDeclaration(f, "public var w001;\r\n");
    assembly::WriteLoadMovieScript(f, p, mainName, "w001", 1, "loadComplete", 0, 0, 0, nullptr);
    assembly::AddFrameScript(f, "indexflag=0;\r\nlastframe=0;\r\n", 0, nullptr);
    // The listener is added in the load-complete section because the main movie's content does not
    // exist earlier. drag must be set here, since the handler tests it on every frame.
    assembly::AppendLoadCompleteSection(
        f, "w001.addEventListener(Event.ENTER_FRAME,onw001_ENTERFRAME);\r\n"
           "mainmc=loader_obj.content as MovieClip;\r\nmainmc.drag=0;\r\n");
    assembly::AppendFunctionSection(f, HolderFrameHandler(a.division));
  }

  // The row becomes id 3 and the panel, if there is one, id 4. The placements below name these ids
  // as literals, so no other Take may come in between.
  bar.nextId = 3;
  SolidRect(p, static_cast<uint32_t>(l.rowW), static_cast<uint32_t>(l.rowH), a.backColor,
            bar.Take());
  swf::WritePlaceObject2(p, 3, 3, l.rowX, l.rowY, 0, 255);
  if (a.index == 1) {
    SolidRect(p, static_cast<uint32_t>(l.panelW), static_cast<uint32_t>(l.panelH), a.backColor,
              bar.Take());
    swf::WritePlaceObject2(p, 4, 4, l.panelX, l.panelY, 0, 255);
  }
  // From here on the ids depend on whether a panel was defined, so they are remembered in Bar and
  // not written as literals.
  bar.hitSquare = bar.Take();
  swf::WriteDefineShapeRect(p, kButtonSize, kButtonSize, 0, 0, 0, bar.hitSquare);
  bar.raised = bar.Take();
  WriteNaviFrameShape(p, kButtonSize, kButtonSize, true, false, bar.raised);
  bar.sunken = bar.Take();
  WriteNaviFrameShape(p, kButtonSize, kButtonSize, false, false, bar.sunken);

  const int32_t y = l.rowY + 5;
  // Play and pause are placed on the same spot, as are the two sound buttons further down; each
  // pair toggles and needs only one place in the row.
  PlaceToggle(bar, NaviButton::Play, DefinePlayOrPause(bar, true), l.rowX + 5, y, "playbtn");
  PlaceToggle(bar, NaviButton::Pause, DefinePlayOrPause(bar, false), l.rowX + 5, y, "pausebtn");
  // The buttons stand 25 apart, 20 wide with a gap of 5, counting on from play at 5. The slider
  // then covers 130 to 330 and the sound buttons start at 335.
  const ButtonSpec slideButtons[] = {
      {NaviButton::First, "firstbtn", WriteNaviFirstSlideIcon, WriteNaviFirstSlideIconOver, 30,
       "\"1.0\""},
      {NaviButton::Prev, "prevbtn", WriteNaviPrevSlideIcon, WriteNaviPrevSlideIconOver, 55,
       "mainmc.prevslide"},
      {NaviButton::Next, "nextbtn", WriteNaviNextSlideIcon, WriteNaviNextSlideIconOver, 80,
       "mainmc.nextslide"},
      {NaviButton::Last, "lastbtn", WriteNaviLastSlideIcon, WriteNaviLastSlideIconOver, 105,
       "mainmc.lastslide"},
  };
  for (const ButtonSpec& b : slideButtons) {
    const uint16_t id = DefineIconButton(bar, b);
    PlaceSlideButton(bar, id, l.rowX + b.x, y, b.name,
                     BarJumpStatements(b.click, a.division, false), "", "", "", "", kButtonSize);
  }
  // The slider is left out only when custom and customSlider are both nonzero.
  if (a.custom == 0 || a.customSlider == 0) {
    const uint16_t area = bar.Take();
    SolidRect(p, 200, kButtonSize, a.backColor, area);
    const uint16_t areaSprite = bar.Take();
    assembly::WriteCharacterSprite(p, f, area, areaSprite);
    WriteNaviSliderAreaScript(p, f, At(areaSprite, bar.TakeDepth(), l.rowX + 130, y, "sliderarea"),
                              a.division);
    const uint16_t scaleId = bar.Take();
    WriteNaviScaleShape(p, 200, 4, a.buttonColor, scaleId);
    // At rowY + 13 the scale, 4 high, is centred on the buttons, whose middle is at rowY + 15.
    swf::WritePlaceObject2(p, scaleId, bar.TakeDepth(), l.rowX + 130, l.rowY + 13, 0, 255);
    const uint16_t knob = bar.Take();
    WriteNaviSliderKnob(p, 10, 10, a.buttonColor, knob);
    const uint16_t knobSprite = bar.Take();
    assembly::WriteCharacterSprite(p, f, knob, knobSprite);
    // The knob is 10 wide, so its left edge travels from 5 before the scale's start at 130 to 5
    // before its end at 330.
    WriteNaviKnobScript(p, f, l.rowX + 125, l.rowY + 3, l.rowX + 325, l.rowY + 3,
                        At(knobSprite, bar.TakeDepth(), l.rowX + 95, l.rowY + 3, "sbtn"),
                        a.division);
  }
  const ButtonSpec soundOn = {NaviButton::SoundOn, "sonbtn", WriteNaviSoundOnIcon,
                              WriteNaviSoundOnIconOver, 335, ""};
  const ButtonSpec soundOff = {NaviButton::SoundOff, "soffbtn", WriteNaviSoundOffIcon,
                               WriteNaviSoundOffIconOver, 335, ""};
  PlaceToggle(bar, NaviButton::SoundOn, DefineIconButton(bar, soundOn), l.rowX + 335, y, "sonbtn");
  PlaceToggle(bar, NaviButton::SoundOff, DefineIconButton(bar, soundOff), l.rowX + 335, y,
              "soffbtn");
  // BASEX is the left end of the knob's travel, the offset HolderFrameHandler adds to its 0 to
  // 200.
  WriteNaviBaseX(f, p, static_cast<uint16_t>(l.rowX + 125));
  // Held to the same limit as the index list, so both cover the same slides.
  if (bar.avm1) WriteNaviGotoFunction(p, std::min(a.slideCount, kNaviIndexLimit));
  if (a.index != 0 && a.slideCount != 0) BuildIndex(bar, l);
  swf::WriteShowFrame(p);
  swf::WriteEndTag(p);
}

}  // namespace

// Raises the size to at least 600 by 320, takes the largest preset that fits both ways and centres
// the movie area and button row by half the surplus. 800 by 450 takes the 750 by 420 preset and
// shifts them by 25 and 15; 1000 by 500 takes it too, because its height is below 600.
NaviLayout ChooseNaviLayout(uint32_t width, uint32_t height, bool withIndex) {
  width = std::max<uint32_t>(width, 600);
  height = std::max<uint32_t>(height, 320);
  NaviLayout l;
  uint32_t presetW = 600, presetH = 320;
  int32_t areaXIndex = 230, areaW = 360, areaH = 270, areaY = 7, rowY = 283, panelW = 210,
          panelH = 306, panelY = 7, reduce = 220;
  if (width >= 960 && height >= 600) {
    presetW = 960, presetH = 600, areaXIndex = 230, areaW = 720, areaH = 540, areaY = 10,
    rowY = 560, panelW = 210, panelH = 580, panelY = 10, reduce = 220;
  } else if (width >= 750 && height >= 420) {
    presetW = 750, presetH = 420, areaXIndex = 260, areaW = 480, areaH = 360, areaY = 10,
    rowY = 380, panelW = 240, panelH = 400, panelY = 10, reduce = 250;
  }
  // The chosen preset is never larger than the raised size, so the unsigned subtraction cannot
  // wrap.
  const auto dx = static_cast<int32_t>((width - presetW) / 2);
  const auto dy = static_cast<int32_t>((height - presetH) / 2);
  l.areaX = (withIndex ? areaXIndex : 10) + dx;
  l.areaY = areaY + dy;
  l.areaW = areaW;
  l.areaH = areaH;
  l.rowX = l.areaX;
  l.rowY = rowY + dy;
  l.rowW = areaW;
  // The panel keeps its preset place; dx and dy move only the movie area and the row.
  l.panelX = 10;
  l.panelY = panelY;
  l.panelW = panelW;
  l.panelH = panelH;
  // Without an index the panel's share of the width is cut off: 600 becomes 380, which holds the
  // area of 360 with 10 on either side.
  l.frameWidth = withIndex ? width : width - static_cast<uint32_t>(reduce);
  l.frameHeight = height;
  return l;
}

// The step shrinks as the frame rate grows, so the list scrolls at a similar speed. A frameRate of
// 3072 gives 16; the result never falls below 2, which is also used for a rate of 0 to avoid the
// division.
int32_t NaviScrollStep(uint16_t frameRate) {
  const int32_t step = frameRate == 0 ? 2 : 49152 / frameRate;
  return std::max(step, 2);
}

// Returns 0 with the new bar at naviPath. On a failure it returns 1, reports it, and puts back the
// older bar if one had been set aside.
int32_t BuildNavigationBar(const NaviBarArgs& args) {
  driver::EngineSettings& settings = driver::Settings();
  const bool avm1 = settings.ScriptMode == 1;
  const std::string& folder = args.workFolder;
  // A copy, because the pictures are dropped when custom is 0 and the buttons then draw their
  // icons. Bar refers to this copy, so it has to live until WriteBar is done.
  NaviBarArgs a = args;
  if (a.custom == 0) a.pictures = {};
  // The section files must exist before WriteBar, whose helpers append to them. The suffix is the
  // one passed to SpliceAs3IntoMovie further down.
  if (!avm1) {
    settings.SectionSuffix = ".AS";
    assembly::CreateOtherClassSection(folder);
    assembly::CreatePackageSection(folder, a.naviPath);
    assembly::CreateClassSection(folder);
    assembly::CreateNavBarVarSection(folder);
    assembly::CreateFunctionSection(folder);
    assembly::CreateLoadCompleteSection(folder);
    assembly::CreateBeforeAnimSection(folder);
    assembly::CreateSymbolClassList(folder);
  }
  // An older bar stands aside until the new one is whole: a bar that cannot be written or
  // compiled leaves it as it was.
  const std::string older = a.naviPath + ".older";
  const bool hadOlder = platform::fs::IsRegularFile(a.naviPath);
  if (hadOlder && !platform::fs::Rename(a.naviPath, older)) {
    driver::LogError("control bar cannot be replaced: " + a.naviPath);
    return 1;
  }
  // Removes the unfinished bar first, so that its name is free for the rename.
  const auto keepOlder = [&] {
    platform::fs::RemoveFile(a.naviPath);
    if (hadOlder) platform::fs::Rename(older, a.naviPath);
  };
  swf::MovieFilePair pair = swf::CreateMovieFilePair(a.naviPath);
  if (!pair.MovieOpen()) {
    driver::LogError("control bar cannot be created: " + a.naviPath);
    keepOlder();
    return 1;
  }
  const NaviLayout layout = ChooseNaviLayout(a.width, a.height, a.index != 0);
  // The zeros only reserve the header's place. RewriteSwfHeader fills in the size, the frame rate
  // and the one frame at the end, after the splice has changed the file.
  swf::WriteSwfHeader(pair, 0, 0, 0, 0, 0);
  // From SWF version 8 on this has to be the first tag of the movie, so it directly follows the
  // header.
  if (settings.SwfVersion >= 8) assembly::WriteFileAttributes(pair);
  int64_t headerLength = -1;
  swf::MovieFilePair frame1;
  if (!avm1) {
    // Marks where the bar's own tags begin, behind the header and any file attributes; the splice
    // needs this offset.
    headerLength = pair.movie.file.Tell();
    frame1 = assembly::CreateFrame1Stream(folder);
    const std::string name = driver::GetFileNamePart(a.naviPath);
    // Character 0 stands for the movie's main timeline. The last four characters of the name are
    // cut off as its extension: "navi.swf" leaves "navi" for the package name.
    assembly::AddSymbolClass(folder, 0,
                             driver::MakePackageName(name.substr(0, name.size() - 4)) +
                                 ".MainTimeline");
  }
  Bar bar{a, pair, folder};
  bar.avm1 = avm1;
  WriteBar(bar, layout);
  // Read before the pair is closed. Closing comes ahead of keepOlder, which removes the file, and
  // ahead of the splice, which works on it by path and needs all of it on disk.
  const bool failed = pair.Failed();
  swf::CloseMovieFilePair(pair);
  if (frame1.MovieOpen()) swf::CloseMovieFilePair(frame1);
  if (failed) {
    driver::LogError("control bar cannot be written: " + a.naviPath);
    keepOlder();
    return 1;
  }
  if (!avm1 && headerLength > 0) {
    assembly::FrameScriptFlags flags{};
    if (assembly::SpliceAs3IntoMovie(a.installFolder, folder, a.naviPath,
                                     static_cast<uint32_t>(headerLength), &flags, ".AS", 0,
                                     "") != 0) {
      // A bar without its scripts would not play: it is no output.
      driver::ShowAs3CompileFailedMessage();
      keepOlder();
      return 1;
    }
  }
  swf::RewriteSwfHeader(a.naviPath, static_cast<int32_t>(layout.frameWidth),
                        static_cast<int32_t>(layout.frameHeight), a.frameRate, 1);
  if (hadOlder) platform::fs::RemoveFile(older);
  const std::string reported = driver::UnstagedPath(a.naviPath);
  // A LANGUAGE other than 0 or 1 writes no log line.
  if (settings.LANGUAGE == 0) {
    driver::WriteLog(a.logSwitch, a.logFolder, platform::codepage::Ansi("出力ファイル:") + reported);
  } else if (settings.LANGUAGE == 1) {
    driver::WriteLog(a.logSwitch, a.logFolder, "outputfile:" + reported);
  }
  return 0;
}

}  // namespace player
