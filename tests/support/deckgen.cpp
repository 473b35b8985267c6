/*
 * Builds random slide decks that a seed reproduces, and writes them out as the input folder of a
 * conversion. Generate and GenerateForClicks fill a Deck in memory with KEY:value lines, one HTML
 * page and one XML part per slide, and a readable summary; WriteWorkFolder then puts that Deck on
 * disk in a given Form, replacing the @WORK@ placeholder by the real folder. The choices in a deck
 * come from one Random passed by reference, so adding, removing or reordering a draw changes what
 * the same seed yields from there on.
 */
#include "tests/support/deckgen.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>

#include "tests/support/files.h"
#include "tests/support/mediafiles.h"
#include "tests/support/pictures.h"

namespace deckgen {

namespace {

// Every transition name the engine knows, by family.
const char* const kTransitions[] = {"None",
                                    "Random",
                                    "Cut",
                                    "CutThroughBlack",
                                    "Fade",
                                    "FadeSmoothly",
                                    "PushDown",
                                    "PushLeft",
                                    "PushRight",
                                    "PushUp",
                                    "UncoverDown",
                                    "UncoverLeft",
                                    "UncoverRight",
                                    "UncoverUp",
                                    "UncoverLeftDown",
                                    "UncoverLeftUp",
                                    "UncoverRightDown",
                                    "UncoverRightUp",
                                    "WipeDown",
                                    "WipeLeft",
                                    "WipeRight",
                                    "WipeUp",
                                    "CoverDown",
                                    "CoverLeft",
                                    "CoverRight",
                                    "CoverUp",
                                    "CoverLeftDown",
                                    "CoverLeftUp",
                                    "CoverRightDown",
                                    "CoverRightUp",
                                    "SplitHorizontalIn",
                                    "SplitHorizontalOut",
                                    "SplitVerticalIn",
                                    "SplitVerticalOut",
                                    "BoxIn",
                                    "BoxOut",
                                    "BlindsHorizontal",
                                    "BlindsVertical",
                                    "CheckerboardAcross",
                                    "CheckerboardDown",
                                    "CombHorizontal",
                                    "CombVertical",
                                    "CircleOut",
                                    "DiamondOut",
                                    "PlusOut",
                                    "Wedge",
                                    "Newsflash",
                                    "Dissolve",
                                    "StripsLeftDown",
                                    "StripsLeftUp",
                                    "StripsRightDown",
                                    "StripsRightUp",
                                    "RandomBarsHorizontal",
                                    "RandomBarsVertical"};

// Effects with the keys they need; `text` ones take a text only.
struct Effect {
  const char* name;
  bool text;
  // Complete KEY:value lines, copied unchanged into the animation record; empty when the name
  // alone is enough.
  std::vector<const char*> keys;
};
// The list is built once and stays in place, so Generate can hold pointers to its entries.
const std::vector<Effect>& Effects() {
  static const std::vector<Effect> effects = {
      {"Appear", false, {}},
      {"Fade", false, {}},
      {"Fly", false, {"ANIMATIONDIR:Left"}},
      {"Wipe", false, {"ANIMATIONDIR:Left"}},
      {"Box", false, {"ANIMATIONDIR:In"}},
      {"Circle", false, {"ANIMATIONDIR:Out"}},
      {"Diamond", false, {"ANIMATIONDIR:In"}},
      {"Dissolve", false, {}},
      {"Checkerboard", false, {"ANIMATIONDIR:Across"}},
      {"Blinds", false, {"ANIMATIONDIR:Horizontal"}},
      {"RandomBars", false, {"ANIMATIONDIR:Horizontal"}},
      {"Split", false, {"ANIMATIONDIR:HorizontalIn"}},
      {"Strips", false, {"ANIMATIONDIR:DownLeft"}},
      {"Wedge", false, {}},
      {"Wheel", false, {"ANIMATIONSUBTYPE:Spokes4"}},
      {"Plus", false, {"ANIMATIONDIR:Out"}},
      {"Bounce", false, {}},
      {"EaseIn", false, {}},
      {"Zoom", false, {"ANIMATIONDIR:In"}},
      {"Spin", false, {"ANIMATIONTO:90"}},
      {"GrowShrink", false, {"ANIMATIONBYX:150", "ANIMATIONBYY:150"}},
      {"Transparency", false, {"ANIMATIONTO:0.5"}},
      {"Blink", false, {}},
      {"FlashOnce", false, {}},
      {"Teeter", false, {}},
      {"Ascend", false, {}},
      {"Float", false, {}},
      {"PathRight", false, {"ANIMATIONPATH:M 0 0 L 0.25 0 E"}},
      {"BoldFlash", true, {}},
      {"Wave", true, {}},
      {"ChangeFontColor", true, {}},
      {"ColorWave", true, {}},
      {"BoldReveal", true, {}},
  };
  return effects;
}

const char* const kTriggers[] = {"OnPageClick", "AfterPrevious", "WithPrevious", "OnShapeClick"};
// Kept as text so that the exact spelling, exponent included, reaches the file.
const char* const kDurations[] = {"0.5", "1", "0.1", "2", "30", "3.402823E+38"};
const char* const kActions[] = {"NextSlide", "PrevSlide", "FirstSlide", "LastSlide", "EndShow"};
// Names without the extension. WriteWorkFolder writes a .wav for both, and the page in
// GenerateForClicks spells them out, so a new name has to be added there too.
const char* const kSounds[] = {"chime", "ding"};

// Reduces the raw engine output with % instead of a standard distribution: mt19937 output is fixed
// by the C++ standard while the distributions are not, so a seed gives the same deck with any
// standard library.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Returns 0 to n - 1. n must be positive, as % by zero is undefined.
  int Below(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }
  // Chance(25) is true for the draws 0 to 24. It uses up one draw whatever the outcome.
  bool Chance(int percent) { return Below(100) < percent; }
  // Takes the array by reference so that N comes from its type; a plain pointer does not compile
  // here.
  template <class T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  std::mt19937 engine_;
};

// An object of a slide, for the animations to pick from.
struct Object {
  // Ties an animation to its object: the same number goes into STRINGZORDER or SHAPEZORDER and
  // into ANIMATIONZORDER.
  int zOrder = 0;
  // Written only in animation records, as ANIMATIONSHAPEID.
  int shapeId = 0;
  bool text = false;
  int paragraphs = 0;  // closed by a PARAGRAPH marker: the ones an animation can name
};

using Lines = std::vector<std::string>;

// A bool argument becomes 0 or 1, and a char its code: Key("ASCII", 'a') gives "ASCII:97".
std::string Key(const std::string& key, int value) { return key + ":" + std::to_string(value); }

// A text of `paragraphs` paragraphs of two words each at (left, top), each closed by a PARAGRAPH
// marker or the last left open (`closeLast`); its runs may play a sound,
// jump or link on a click and play a sound on mouse-over.
void AddText(Random& rnd, Lines& out, int zOrder, int left, int top, int paragraphs, bool closeLast,
             std::string& summary) {
  // The height allows 32 for a paragraph plus 8 for the box, so three paragraphs give 104. The
  // same 32 spaces the CHARTOP values below.
  out.insert(out.end(),
             {"STRINGSTART", Key("STRINGZORDER", zOrder), Key("STRINGLEFT", left),
              Key("STRINGTOP", top), "STRINGWIDTH:220", Key("STRINGHEIGHT", 32 * paragraphs + 8)});
  for (int p = 0; p < paragraphs; ++p) {
    // Each paragraph starts again at the left edge, 6 inside the box.
    int x = left + 6;
    for (int w = 0; w < 2; ++w) {
      std::string run;
      // One draw per word; 4 and 5 fall to the default, so about a third of the words carry no
      // key.
      switch (rnd.Below(6)) {
        case 0:
          run = std::string("CHARCLICKSOUND:") + rnd.Pick(kSounds);
          break;
        case 1:
          run = std::string("CHARCLICKACTION:") + rnd.Pick(kActions);
          break;
        case 2:
          run = "CHARCLICKLINK1:https://example.com/t" + std::to_string(zOrder);
          break;
        case 3:
          run = std::string("CHAROVERSOUND:") + rnd.Pick(kSounds);
          break;
        default:
          break;
      }
      // Cuts off "CHAR" and the value: in "CHARCLICKSOUND:ding" the colon is at 14, so 10
      // characters from position 4 give "CLICKSOUND".
      if (!run.empty()) summary += " run(" + run.substr(4, run.find(':') - 4) + ")";
      for (int c = 0; c < 3; ++c) {
        // Letters run on through the text: the second word of the second paragraph starts at 6 + 3
        // = 9, a 'j'. The % 26 keeps longer texts within a to z.
        const char letter = static_cast<char>('a' + (p * 6 + w * 3 + c) % 26);
        out.insert(out.end(),
                   {std::string("CHAR:") + letter, Key("ASCII", letter), "FONTNAME:Arial",
                    "FONTSIZE:24", "COLOR:255", Key("CHARTOP", top + 6 + 32 * p),
                    Key("CHARLEFT", x), "CHARHEIGHT:28", "CHARWIDTH:14"});
        // The key is repeated on all three characters of the word, so the run covers the whole
        // word.
        if (!run.empty()) out.push_back(run);
        out.push_back("CHAREND");
        x += 14;
      }
      out.push_back("WORDEND");
      // The gap between words: with three characters of 14, the second word starts 52 after the
      // first.
      x += 10;
    }
    // Paragraphs before the last are closed in any case; without this marker the last one cannot
    // be named by an animation, which is why Generate counts one fewer.
    if (p + 1 < paragraphs || closeLast) out.push_back("PARAGRAPH");
  }
  out.push_back("STRINGEND");
}

// A drawn or invisible shape at (left, top) whose click or mouse-over may act.
void AddShape(Random& rnd, Lines& out, int zOrder, int left, int top, std::string& summary) {
  // An invisible shape gets a place and click keys but no picture, type or fill.
  const bool invisible = rnd.Chance(25);
  if (invisible) {
    out.push_back("SHAPE:INVISIBLE");
  } else {
    // A braced list is evaluated from left to right, so the outline is drawn before the colour on
    // any compiler. The largest colour, 0x202020 + 0x3050 * 199 = 0x45AE50, still fits 24 bits.
    out.insert(out.end(),
               {"SHAPE:@WORK@shape" + std::to_string(zOrder) + ".emf", "SHAPETYPE:AUTOSHAPE",
                rnd.Chance(50) ? "SHAPEAUTOSHAPETYPE:RECTANGLE" : "SHAPEAUTOSHAPETYPE:OVAL",
                "FILLFORMAT:SOLID", Key("SHAPECOLOR", 0x202020 + 0x3050 * rnd.Below(200))});
  }
  out.insert(out.end(),
             {Key("SHAPELEFT", left), Key("SHAPETOP", top), "SHAPEWIDTH:120", "SHAPEHEIGHT:80"});
  summary += invisible ? " invisible" : " shape";
  if (rnd.Chance(40)) {
    out.push_back(std::string("SHAPECLICKSOUND:") + rnd.Pick(kSounds));
    summary += "+clicksound";
  }
  if (rnd.Chance(25)) {
    out.push_back(std::string("SHAPEOVERSOUND:") + rnd.Pick(kSounds));
    summary += "+oversound";
  }
  // A shape gets an action, a link or neither, never both, whatever sounds it has.
  switch (rnd.Below(3)) {
    case 0:
      out.push_back(std::string("SHAPECLICKACTION:") + rnd.Pick(kActions));
      summary += "+action";
      break;
    case 1:
      out.push_back("SHAPECLICKLINK1:https://example.com/s" + std::to_string(zOrder));
      summary += "+link";
      break;
    default:
      break;
  }
  // The z-order and the end marker come last, after the click and mouse-over keys that belong to
  // the shape.
  out.insert(out.end(), {Key("SHAPEZORDER", zOrder), "SHAPEEND"});
}

// One animation record; `unit` is "" (the whole object), "Character", "Word" or "Paragraph".
void AddAnimation(Random& rnd, Lines& out, int number, const Object& object, const Effect& effect,
                  const std::string& unit, int paragraph, const char* trigger, const char* duration,
                  bool sound) {
  // The type draw sits in a braced list as well, so it falls at a fixed point in the random
  // sequence: one draw per record.
  out.insert(
      out.end(),
      {Key("ANIMATION", number), Key("ANIMATIONZORDER", object.zOrder),
       Key("ANIMATIONSHAPEID", object.shapeId), std::string("ANIMATIONEFFECT:") + effect.name,
       Key("ANIMATIONBTYPE", rnd.Chance(75) ? 8 : 5), std::string("ANIMATIONDURATION:") + duration,
       std::string("ANIMATIONTRIGGER:") + trigger});
  // The effect's own keys have to stand before ANIMATIONEND to belong to this record.
  for (const char* key : effect.keys) out.push_back(key);
  // A paragraph is named by its number, counted from 1, while letters and words are named by unit.
  // With an empty unit neither line is written and the record covers the whole object.
  if (unit == "Paragraph") {
    out.push_back(Key("ANIMATIONPARAGRAPH", paragraph));
  } else if (!unit.empty()) {
    out.push_back("ANIMATIONTEXTUNIT:" + unit);
  }
  // The caller has to count the records that get this line, since the slide's page lists one audio
  // element for each.
  if (sound) out.push_back("ANIMATIONSOUND:chime.wav");
  out.push_back("ANIMATIONEND");
}

}  // namespace

// The package's slide part: one timing node per letter or word animation, in order, with its
// interval as a share of the duration.
std::string PackagePart(const std::vector<int>& percents) {
  std::string effects;
  // The value is in thousandths of a percent, so 30 is written as 30000. An empty list leaves a
  // main sequence with no effects in it.
  for (int percent : percents) {
    effects +=
        "<p:par><p:cTn id=\"3\" fill=\"hold\"><p:childTnLst><p:par>"
        "<p:cTn id=\"5\" presetID=\"10\" presetClass=\"entr\" nodeType=\"clickEffect\">"
        "<p:iterate type=\"lt\"><p:tmPct val=\"" +
        std::to_string(percent * 1000) +
        "\"/></p:iterate><p:childTnLst><p:set><p:cBhvr><p:cTn id=\"6\" dur=\"1\"/>"
        "</p:cBhvr></p:set></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sld><p:timing><p:tnLst><p:par>"
         "<p:cTn id=\"1\" nodeType=\"tmRoot\"><p:childTnLst><p:seq>"
         "<p:cTn id=\"2\" nodeType=\"mainSeq\"><p:childTnLst>" +
         effects +
         "</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst>"
         "</p:timing></p:sld>";
}

// Division 0 is left out of the name: "AS3" alone, but "AS3 divided 2" for division 2.
std::string FormName(const Form& form) {
  std::string name = form.as3 ? "AS3" : "AS1";
  if (form.division != 0) name += " divided " + std::to_string(form.division);
  return name;
}

// Makes a deck of 2 to 5 slides with a wide mix of transitions, texts, shapes, sounds and
// animations. For each slide it writes the body lines first, collecting the objects, then the
// animations that pick from them, and last the page and the part that have to agree with those
// animations.
Deck Generate(uint32_t seed) {
  Random rnd(seed);
  Deck deck;
  deck.seed = seed;
  deck.slides = 2 + rnd.Below(4);
  deck.fps = rnd.Chance(50) ? 12 : 15;
  // Only recorded here and in the summary. The DIVISION line of the file comes from the Form given
  // to WriteWorkFolder, so one deck can be written in several forms.
  deck.division = 1 + rnd.Below(2);
  deck.loading = rnd.Chance(30);
  deck.navi = rnd.Chance(30);
  deck.addStop = rnd.Chance(25);
  deck.html5 = rnd.Chance(30);
  deck.package = rnd.Chance(40);
  // The version follows the package flag, as does the file extension that WriteWorkFolder names:
  // 150 with pptx, 140 with ppt.
  deck.header = {"PPTVERSION:" + std::string(deck.package ? "150" : "140"),
                 Key("FPS", deck.fps),
                 "SIZESCALE:10000",
                 Key("SIZEWIDTH", kWidth),
                 Key("SIZEHEIGHT", kHeight),
                 "TITLE:Deck " + std::to_string(seed),
                 Key("HTML5", deck.html5),
                 Key("LOADING", deck.loading),
                 Key("NAVI", deck.navi),
                 Key("ADDSTOP", deck.addStop),
                 Key("SLIDECOUNT", deck.slides),
                 "DEBUG:0"};
  deck.summary = std::to_string(deck.slides) + " slides, " + std::to_string(deck.fps) + " fps" +
                 (deck.loading ? ", LOADING" : "") + (deck.navi ? ", NAVI" : "") +
                 (deck.addStop ? ", ADDSTOP" : "") + (deck.html5 ? ", HTML5" : "") +
                 (deck.package ? ", package" : "") + "; divided " + std::to_string(deck.division) +
                 ";";
  for (int s = 1; s <= deck.slides; ++s) {
    Lines& out = deck.body;
    std::string summary = " [" + std::to_string(s) + ":";
    const bool click = rnd.Chance(70);
    const char* effect = rnd.Pick(kTransitions);
    out.push_back(Key("SLIDENUM", s));
    if (click) out.push_back("SLIDECLICK:1");
    // A slide that does not wait for a click moves on after its time.
    if (!click || rnd.Chance(30)) out.push_back(Key("SLIDETIME", 2 + rnd.Below(3)));
    out.insert(out.end(), {std::string("SLIDEEFFECT:") + effect,
                           rnd.Chance(50) ? "SLIDESPEED:Fast" : "SLIDESPEED:Medium"});
    // The name has to match the picture WriteWorkFolder writes for this slide: slide 3 gives
    // bg00000003.jpg.
    out.push_back("BACKGROUND:@WORK@" + [&] {
      char name[32];
      std::snprintf(name, sizeof name, "bg%08d.jpg", s);
      return std::string(name);
    }());
    summary += std::string(" ") + effect;
    if (rnd.Chance(40)) {
      out.push_back(std::string("SLIDESOUND:") + rnd.Pick(kSounds));
      summary += " slidesound";
    }
    // Objects in a grid of 3 x 2 cells over the upper three quarters of the slide.
    std::vector<Object> objects;
    // One to four objects, so the second row of the grid holds one at most.
    const int count = 1 + rnd.Below(4);
    for (int k = 0; k < count; ++k) {
      Object object;
      // Even numbers from 2 for the z-order and consecutive ones from 2 for the id: the third
      // object has z-order 6 and id 4.
      object.zOrder = 2 + 2 * k;
      object.shapeId = 2 + k;
      // The fourth object, k = 3, starts the second row at left 20, top 200. A text of three
      // paragraphs is 104 high and ends before that row.
      const int left = 20 + (k % 3) * 200, top = 30 + (k / 3) * 170;
      object.text = rnd.Chance(50);
      if (object.text) {
        const int paragraphs = 1 + rnd.Below(3);
        const bool closeLast = rnd.Chance(80);
        AddText(rnd, out, object.zOrder, left, top, paragraphs, closeLast, summary);
        // A single paragraph left open counts as 0, which keeps the "Paragraph" unit out of the
        // choice below.
        object.paragraphs = closeLast ? paragraphs : paragraphs - 1;
        summary += " text" + std::to_string(paragraphs);
      } else {
        AddShape(rnd, out, object.zOrder, left, top, summary);
      }
      objects.push_back(object);
    }
    // Animations: each of a random object; a text may get a second effect by a unit (or the
    // unit first, then the whole text).
    std::vector<int> timings;
    int number = 0;
    const int animations = rnd.Below(4);
    // Animation sounds are left to decks without a package; the flag is tested first, so a package
    // deck makes no draw here.
    const bool sounds = !deck.package && rnd.Chance(30);
    int soundCount = 0;
    for (int a = 0; a < animations; ++a) {
      const Object& object = objects[static_cast<size_t>(rnd.Below(count))];
      std::vector<const Effect*> fitting;
      // The list is never empty, because most effects suit any object, so the draws from it always
      // have a positive range.
      for (const Effect& e : Effects())
        if (!e.text || object.text) fitting.push_back(&e);
      const Effect& first =
          *fitting[static_cast<size_t>(rnd.Below(static_cast<int>(fitting.size())))];
      // The first record of a slide starts on a page click in 5 of 8 cases: half at once, and a
      // quarter of the other half.
      const char* trigger = number == 0 && rnd.Chance(50) ? "OnPageClick" : rnd.Pick(kTriggers);
      const char* duration = rnd.Pick(kDurations);
      const bool sound = sounds && rnd.Chance(40);
      soundCount += sound;
      std::string unit;
      int paragraph = 0;
      if (object.text && rnd.Chance(60)) {
        const char* const units[] = {"Character", "Word", "Paragraph"};
        // "Paragraph" has to stay last in the list: a range of 2 is what leaves it out when no
        // paragraph is closed.
        unit = units[rnd.Below(object.paragraphs > 0 ? 3 : 2)];
        if (unit == "Paragraph") paragraph = 1 + rnd.Below(object.paragraphs);
      }
      const bool unitFirst = rnd.Chance(50);
      // If a unit was chosen but does not come first, this record covers the whole text, and the
      // unit appears only if the second record below is written.
      const std::string firstUnit = object.text && unitFirst ? unit : "";
      AddAnimation(rnd, out, ++number, object, first, firstUnit, paragraph, trigger, duration,
                   sound);
      summary += std::string(" anim(") + first.name + (firstUnit.empty() ? "" : "/" + firstUnit) +
                 "," + trigger + "," + duration + (sound ? ",sound" : "") + ")";
      // PackagePart needs one entry per letter or word record, in the order of the records, so the
      // value is added right after the record. It runs from 10 to 200 percent in tens.
      if (firstUnit == "Character" || firstUnit == "Word")
        timings.push_back(10 + 10 * rnd.Below(20));
      // The second effect of the same object: the other of whole and unit.
      if (!unit.empty() && rnd.Chance(70)) {
        // If the first record had the unit, this one takes the whole text, and the other way
        // round. The unit is set only for texts, so shapes never get here.
        const std::string secondUnit = unitFirst ? "" : unit;
        const Effect& second =
            *fitting[static_cast<size_t>(rnd.Below(static_cast<int>(fitting.size())))];
        const char* secondTrigger = rnd.Pick(kTriggers);
        const char* secondDuration = rnd.Pick(kDurations);
        // This record never has a sound, so soundCount stays as it is.
        AddAnimation(rnd, out, ++number, object, second, secondUnit, paragraph, secondTrigger,
                     secondDuration, false);
        summary += std::string(" anim(") + second.name +
                   (secondUnit.empty() ? "" : "/" + secondUnit) + "," + secondTrigger + "," +
                   secondDuration + ")";
        if (secondUnit == "Character" || secondUnit == "Word")
          timings.push_back(10 + 10 * rnd.Below(20));
      }
    }
    // The closing line is written only when the slide has at least one animation.
    if (number > 0) out.push_back("ANIMATIONALLEND");
    out.push_back("SLIDEEND");
    // The slide's page names both sounds, and each animation sound in turn.
    std::string page =
        "<html xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\" "
        "xmlns:oa=\"urn:schemas-microsoft-com:office:activation\" "
        "xmlns:o=\"urn:schemas-microsoft-com:office:office\">\n<body>\n";
    for (const char* sound : kSounds)
      page +=
          std::string("<p:sound name=\"") + sound + "\" href=\"" + sound + ".wav\"></p:sound>\n";
    // One element per ANIMATIONSOUND line of this slide, so the nth element belongs to the nth
    // animation with a sound.
    for (int k = 0; k < soundCount; ++k)
      page += "<oa:audio targetElement=\"_x0000_s2\" o:srcRefType=\"sound\" src=\"chime.wav\">\n";
    page += "</body>\n</html>\n";
    deck.pages.push_back(page);
    // Added for each slide even without a package, so that parts and pages share the index s - 1.
    deck.parts.push_back(PackagePart(timings));
    deck.summary += summary + "]";
  }
  return deck;
}

// Makes a simpler deck whose clicks have a known outcome: for each slide it records the plain
// colour, the number of click steps and the slide its link leads to. Half of the transitions are
// index 4 of kTransitions, "Fade"; the others start at index 2, which skips "None" and "Random",
// so the first five names there must keep their places.
Deck GenerateForClicks(uint32_t seed) {
  // Apart by 90 in at least one channel, from white and from the shapes' grey.
  static const testsupport::Rgb kColours[] = {{220, 40, 40},  {40, 200, 60},  {40, 60, 220},
                                              {220, 220, 40}, {220, 40, 220}, {40, 220, 220}};
  // Leaves out "EndShow", which has no target slide to record in linkTo.
  const char* const kJumps[] = {"NextSlide", "PrevSlide", "FirstSlide", "LastSlide"};
  const char* const kAppear[] = {"Appear", "Fade", "Dissolve", "Wipe"};
  Random rnd(seed);
  Deck deck;
  deck.seed = seed;
  // At most 6 slides, which is also the number of colours; more slides would read past the end of
  // kColours.
  deck.slides = 3 + rnd.Below(4);
  deck.navi = rnd.Chance(75);
  deck.header = {"PPTVERSION:140",
                 Key("FPS", deck.fps),
                 "SIZESCALE:10000",
                 Key("SIZEWIDTH", kWidth),
                 Key("SIZEHEIGHT", kHeight),
                 "TITLE:Clicks " + std::to_string(seed),
                 "HTML5:0",
                 "LOADING:0",
                 Key("NAVI", deck.navi),
                 Key("NAVIINDEX", deck.navi),
                 Key("NAVIINDEXSLIDENUMBER", deck.navi),
                 "ADDSTOP:0",
                 Key("SLIDECOUNT", deck.slides),
                 "DEBUG:0"};
  deck.summary = std::to_string(deck.slides) + " slides" + (deck.navi ? ", NAVI" : "") + ";";
  Lines& out = deck.body;
  for (int s = 1; s <= deck.slides; ++s) {
    // Filling this list also makes WriteWorkFolder paint the backgrounds in one flat colour.
    deck.plain.push_back(kColours[s - 1]);
    // 0 stands for no jump to a slide; the entry is replaced below if the slide gets a link.
    deck.linkTo.push_back(0);
    // Any transition but "Random", whose pick may differ between two conversions.
    const char* effect =
        kTransitions[rnd.Chance(50) ? 4
                                    : 2 + rnd.Below(static_cast<int>(std::size(kTransitions)) - 2)];
    char background[32];
    std::snprintf(background, sizeof background, "bg%08d.jpg", s);
    out.insert(out.end(), {Key("SLIDENUM", s), "SLIDECLICK:1", std::string("SLIDEEFFECT:") + effect,
                           rnd.Chance(50) ? "SLIDESPEED:Fast" : "SLIDESPEED:Medium",
                           std::string("BACKGROUND:@WORK@") + background});
    deck.summary += " [" + std::to_string(s) + ": " + effect;
    // Writes a shape but leaves its record open: the caller adds any click keys, then SHAPEZORDER
    // and SHAPEEND. The colour 3158064 is 0x303030.
    const auto shape = [&](int zOrder, int left) {
      out.insert(out.end(),
                 {"SHAPE:@WORK@shape" + std::to_string(zOrder) + ".emf", "SHAPETYPE:AUTOSHAPE",
                  "SHAPEAUTOSHAPETYPE:RECTANGLE", "FILLFORMAT:SOLID", "SHAPECOLOR:3158064",
                  Key("SHAPELEFT", left), "SHAPETOP:30", "SHAPEWIDTH:120", "SHAPEHEIGHT:80"});
    };
    if (rnd.Chance(75)) {
      // The shape is 120 wide, so starting 60 to the left centres it on kLinkX.
      shape(2, kLinkX - 60);
      const bool sound = rnd.Chance(80);
      if (sound) out.push_back(std::string("SHAPECLICKSOUND:") + rnd.Pick(kSounds));
      const std::string act = rnd.Chance(70)
                                  ? std::string("SHAPECLICKACTION:") + rnd.Pick(kJumps)
                                  : "SHAPECLICKLINK1:https://example.com/s" + std::to_string(s);
      out.insert(out.end(), {act, "SHAPEZORDER:2", "SHAPEEND"});
      // Cuts at the first colon, so a web address keeps its own colon and matches none of the jump
      // names below.
      const std::string to = act.substr(act.find(':') + 1);
      // Jumps past either end give 0: "PrevSlide" on slide 1 is 1 - 1, and "NextSlide" on the last
      // slide is set so explicitly. A web link also gives 0.
      deck.linkTo.back() = to == "NextSlide"    ? (s < deck.slides ? s + 1 : 0)
                           : to == "PrevSlide"  ? s - 1
                           : to == "FirstSlide" ? 1
                           : to == "LastSlide"  ? deck.slides
                                                : 0;
      deck.summary += " link(" + to + (sound ? ",sound" : "") + ")";
    }
    const int steps = rnd.Below(3);
    // The shapes of the steps take z-orders 4 and 6 and start at 220 and 420. Z-order 2 stays
    // reserved for the link shape even on a slide without one.
    for (int k = 1; k <= steps; ++k) {
      shape(2 + 2 * k, 20 + 200 * k);
      out.insert(out.end(), {Key("SHAPEZORDER", 2 + 2 * k), "SHAPEEND"});
    }
    // A second loop, so that the shapes all stand before the first animation. The numbers have to
    // match the shapes above: step 1 names z-order 4 and id 3.
    for (int k = 1; k <= steps; ++k) {
      const char* appear = rnd.Pick(kAppear);
      out.insert(out.end(), {Key("ANIMATION", k), Key("ANIMATIONZORDER", 2 + 2 * k),
                             Key("ANIMATIONSHAPEID", 2 + k),
                             std::string("ANIMATIONEFFECT:") + appear, "ANIMATIONBTYPE:8",
                             rnd.Chance(50) ? "ANIMATIONDURATION:0.5" : "ANIMATIONDURATION:1",
                             "ANIMATIONTRIGGER:OnPageClick"});
      // Of the four effects used here, only "Wipe" has a key in the effects list.
      if (std::string(appear) == "Wipe") out.push_back("ANIMATIONDIR:Left");
      out.push_back("ANIMATIONEND");
      deck.summary += std::string(" click(") + appear + ")";
    }
    if (steps > 0) out.push_back("ANIMATIONALLEND");
    out.push_back("SLIDEEND");
    // Each animation starts on its own page click, so their number is the number of clicks the
    // slide takes.
    deck.clickSteps.push_back(steps);
    deck.summary += "]";
    deck.pages.push_back(
        "<html>\n<body>\n<p:sound name=\"chime\" href=\"chime.wav\"></p:sound>\n"
        "<p:sound name=\"ding\" href=\"ding.wav\"></p:sound>\n</body>\n</html>\n");
    // An empty part keeps the list as long as the slides, like the pages.
    deck.parts.emplace_back();
  }
  return deck;
}

// Writes the pictures, pages, sounds and, last, convert.txt. The folder names are joined by plain
// concatenation, so work must end with a slash. Returns false when a folder or picture cannot be
// made, or when convert.txt does not read back as written.
bool WriteWorkFolder(const Deck& deck, const Form& form, const std::string& work,
                     const std::string& logs, const std::string& install) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(work + "convert.files", ec);
  if (deck.package) fs::create_directories(work + "zipdata/ppt/slides", ec);
  if (ec) return false;
  for (int s = 1; s <= deck.slides; ++s) {
    char name[64];
    std::snprintf(name, sizeof name, "bg%08d.jpg", s);
    // Gives each slide its own shade, repeatable from the seed: deck 1, slide 1 is 37 + 61 = 98,
    // so the colour is 98, 157, 90. The % 200 keeps the value within a byte.
    const auto seed = static_cast<uint8_t>((deck.seed * 37 + static_cast<uint32_t>(s) * 61) % 200);
    // Without plain colours the picture is made from the shade; otherwise the lambda returns the
    // slide's colour for every pixel.
    const bool written =
        deck.plain.empty()
            ? testsupport::WriteTestJpeg(work + name, kWidth, kHeight,
                                         {seed, static_cast<uint8_t>(255 - seed), 90})
            : testsupport::WriteTestJpeg(
                  work + name, kWidth, kHeight,
                  [c = deck.plain[static_cast<size_t>(s - 1)]](int, int) { return c; });
    if (!written) return false;
    std::snprintf(name, sizeof name, "convert.files/slide%04d.htm", s);
    testsupport::WriteAll(work + name, deck.pages[static_cast<size_t>(s - 1)]);
    if (deck.package) {
      // The number is not padded here, unlike in the page's name: slide1.xml beside slide0001.htm.
      std::snprintf(name, sizeof name, "zipdata/ppt/slides/slide%d.xml", s);
      testsupport::WriteAll(work + name, deck.parts[static_cast<size_t>(s - 1)]);
    }
  }
  // Both sounds are written for any deck, since the pages refer to both even when no slide plays
  // them.
  mediatest::WritePcmWav(work + "convert.files/chime.wav",
                         mediatest::Sine(22050, 13230, 660, 16000), 1, 22050, 16);
  mediatest::WritePcmWav(work + "convert.files/ding.wav", mediatest::Sine(22050, 8820, 990, 16000),
                         1, 22050, 16);
  // The whole file is put together in memory first, which allows the comparison at the end.
  std::string text;
  auto line = [&text](const std::string& l) { text += l + "\r\n"; };
  for (const std::string& l :
       {std::string("LANGUAGE:1"), std::string("SILENTMODE:1"), std::string("LOGFILE:1"),
        "LOGDIR:" + logs, "INSTALLDIR:" + install,
        std::string("ORIGINALFILENAME:deck.") + (deck.package ? "pptx" : "ppt"), "TEMPDIR:" + work,
        std::string("FLASHVERSION:") + (form.as3 ? "1" : "0"),
        std::string("ASVERSION:") + (form.as3 ? "1" : "0")})
    line(l);
  for (const std::string& l : deck.header) line(l);
  line(Key("DIVISION", form.division));
  // Copies each line, so the deck keeps its placeholders and can be written again to another
  // folder or in another form.
  for (std::string l : deck.body) {
    // Replaces one placeholder, 6 characters long; the generated lines hold no more than one.
    if (l.find("@WORK@") != std::string::npos) l.replace(l.find("@WORK@"), 6, work);
    line(l);
  }
  testsupport::WriteAll(work + "convert.txt", text);
  return testsupport::ReadAll(work + "convert.txt") == text;
}

// Lets the environment replace the fixed seeds: "12" runs seed 12 alone and "12:3" runs 12, 13 and
// 14. Unset or empty keeps the fixed list, and a count of 0 gives no seeds.
std::vector<uint32_t> SeedsToRun(const std::vector<uint32_t>& fixed) {
  const char* wanted = std::getenv("QOV_GENDECK_SEEDS");
  if (wanted == nullptr || *wanted == '\0') return fixed;
  const std::string text = wanted;
  const size_t colon = text.find(':');
  // strtoul stops at the first character that is not a digit, so the colon ends the first number;
  // text without a leading number gives 0.
  const uint32_t first = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
  const uint32_t count =
      colon == std::string::npos
          ? 1
          : static_cast<uint32_t>(std::strtoul(text.c_str() + colon + 1, nullptr, 10));
  std::vector<uint32_t> seeds;
  for (uint32_t k = 0; k < count; ++k) seeds.push_back(first + k);
  return seeds;
}

}  // namespace deckgen
