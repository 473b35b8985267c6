#include "engine/driver/playerkeys.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/utils.h"
#include "engine/driver/entry.h"

namespace driver {
namespace {

template <uint32_t PlayerOptions::*Field>
void SetNumber(Conversion& c, const std::string& v) {
  c.player.*Field = ReadUnsigned(v);
}
template <std::string PlayerOptions::*Field>
void SetText(Conversion& c, const std::string& v) {
  c.player.*Field = v;
}

template <size_t I>
void SetLoadingFile(Conversion& c, const std::string& v) {
  c.player.loadingImages[I].file = v;
}
template <size_t I>
void SetLoadingX(Conversion& c, const std::string& v) {
  c.player.loadingImages[I].x = ReadUnsigned(v);
}
template <size_t I>
void SetLoadingY(Conversion& c, const std::string& v) {
  c.player.loadingImages[I].y = ReadUnsigned(v);
}
template <size_t I>
void SetLoadingType(Conversion& c, const std::string& v) {
  c.player.loadingImages[I].type = ReadUnsigned(v);
}
template <size_t I>
void SetNavigationImage(Conversion& c, const std::string& v) {
  c.player.navigationImages[I] = v;
}

void OnNavi(Conversion& c, const std::string& v) {
  c.player.navi = ReadUnsigned(v);
  const std::string& movie = c.header.moviePath;
  c.player.naviMoviePath =
      (movie.size() >= 4 ? movie.substr(0, movie.size() - 4) : "") + "_navi.swf";
}

void OnNaviSize(Conversion& c, const std::string& v) {
  ParseSizeText(v, c.player.naviWidth, c.player.naviHeight);
}

void OnAvi(Conversion& c, const std::string& v) {
  c.player.avi = ReadUnsigned(v);
  if (c.player.avi == 1) Settings().OutputKind = 4;
  if (c.player.avi == 2) Settings().OutputKind = 3;
}

void OnAviQuality(Conversion& c, const std::string& v) {
  c.player.aviQuality = static_cast<double>(ReadUnsigned(v)) / 100.0;
}

void OnStatusBarHeight(Conversion& c, const std::string& v) {
  const uint32_t height = ReadUnsigned(v);
  c.player.statusBarHeight = height == 0 ? 40 : height;
}

void OnHtmlFixedSize(Conversion& c, const std::string& v) {
  c.player.htmlFixedSize = ReadUnsigned(v);
  if (c.player.htmlFixedSize == 1) c.player.html100Percent = 1;
}

// ---- Slide list ----

// The entry being filled; null when SLIDELISTINDEX named none of 1 .. 1000.
std::string* CurrentTitle(SlideList& list) {
  return list.current == 0 ? nullptr : &list.titles[list.current - 1];
}

void OnSlideListIndex(Conversion& c, const std::string& v) {
  SlideList& list = c.player.slideList;
  const uint32_t index = ReadUnsigned(v);
  list.current = (index >= 1 && index <= kSlideListSize) ? index : 0;
  list.codeAdded = false;
  if (std::string* title = CurrentTitle(list)) title->clear();
}

void OnSlideListId(Conversion& c, const std::string& v) {
  SlideList& list = c.player.slideList;
  if (list.current != 0) list.ids[list.current - 1] = static_cast<uint16_t>(ReadUnsigned(v));
}

void OnSlideTitleAscii(Conversion& c, const std::string& v) {
  SlideList& list = c.player.slideList;
  std::string* title = CurrentTitle(list);
  if (title == nullptr) return;
  char code[8];
  std::snprintf(code, sizeof code, "%04x", static_cast<unsigned>(ReadUnsigned(v) & 0xFFFF));
  if (!title->empty()) *title += ",";
  *title += code;
  list.codeAdded = true;
}

void OnSlideTitleFontName(Conversion& c, const std::string& v) {
  SlideList& list = c.player.slideList;
  std::string* title = CurrentTitle(list);
  if (title == nullptr || !list.codeAdded) return;
  const size_t first = v.find_first_not_of('"');
  if (first != std::string::npos) *title += v.substr(first, v.find_last_not_of('"') - first + 1);
  list.codeAdded = false;
}

constexpr KeyHandler kPlayerKeys[] = {
    {"LOADING", &SetNumber<&PlayerOptions::loading>},
    {"LOADINGFONTCOLOR", &SetNumber<&PlayerOptions::loadingFontColor>},
    {"LOADINGBACKCOLOR", &SetNumber<&PlayerOptions::loadingBackColor>},
    {"LOADINGFONTSIZE", &SetNumber<&PlayerOptions::loadingFontSize>},
    {"LOADINGCUSTOM", &SetNumber<&PlayerOptions::loadingCustom>},
    {"LOADINGIMG1", &SetLoadingFile<0>},
    {"LOADINGIMG2", &SetLoadingFile<1>},
    {"LOADINGIMG3", &SetLoadingFile<2>},
    {"LOADINGIMG4", &SetLoadingFile<3>},
    {"LOADINGIMG5", &SetLoadingFile<4>},
    {"LOADINGIMG1X", &SetLoadingX<0>},
    {"LOADINGIMG2X", &SetLoadingX<1>},
    {"LOADINGIMG3X", &SetLoadingX<2>},
    {"LOADINGIMG4X", &SetLoadingX<3>},
    {"LOADINGIMG5X", &SetLoadingX<4>},
    {"LOADINGIMG1Y", &SetLoadingY<0>},
    {"LOADINGIMG2Y", &SetLoadingY<1>},
    {"LOADINGIMG3Y", &SetLoadingY<2>},
    {"LOADINGIMG4Y", &SetLoadingY<3>},
    {"LOADINGIMG5Y", &SetLoadingY<4>},
    {"LOADINGIMG1TYPE", &SetLoadingType<0>},
    {"LOADINGIMG2TYPE", &SetLoadingType<1>},
    {"LOADINGIMG3TYPE", &SetLoadingType<2>},
    {"LOADINGIMG4TYPE", &SetLoadingType<3>},
    {"LOADINGIMG5TYPE", &SetLoadingType<4>},
    {"LOADINGMSGTYPE", &SetNumber<&PlayerOptions::loadingMsgType>},
    {"LOADINGMSGPOSTYPE", &SetNumber<&PlayerOptions::loadingMsgPosType>},
    {"LOADINGMSGX", &SetNumber<&PlayerOptions::loadingMsgX>},
    {"LOADINGMSGY", &SetNumber<&PlayerOptions::loadingMsgY>},
    {"NAVI", &OnNavi},
    {"NAVIINDEX", &SetNumber<&PlayerOptions::naviIndex>},
    {"NAVIINDEXSLIDENUMBER", &SetNumber<&PlayerOptions::naviIndexSlideNumber>},
    {"NAVIFONTCOLOR", &SetNumber<&PlayerOptions::naviFontColor>},
    {"NAVIBACKCOLOR", &SetNumber<&PlayerOptions::naviBackColor>},
    {"NAVIBTNCOLOR", &SetNumber<&PlayerOptions::naviBtnColor>},
    {"NAVIWINDOWCOLOR", &SetNumber<&PlayerOptions::naviWindowColor>},
    {"NAVISIZE", &OnNaviSize},
    {"NAVICUSTOM", &SetNumber<&PlayerOptions::naviCustom>},
    {"NAVICUSTOMSLIDER", &SetNumber<&PlayerOptions::naviCustomSlider>},
    {"NAVIIMGPLAYUP", &SetNavigationImage<0>},
    {"NAVIIMGPLAYOVER", &SetNavigationImage<1>},
    {"NAVIIMGPLAYDOWN", &SetNavigationImage<2>},
    {"NAVIIMGPAUSEUP", &SetNavigationImage<3>},
    {"NAVIIMGPAUSEOVER", &SetNavigationImage<4>},
    {"NAVIIMGPAUSEDOWN", &SetNavigationImage<5>},
    {"NAVIIMGFIRSTSLIDEUP", &SetNavigationImage<6>},
    {"NAVIIMGFIRSTSLIDEOVER", &SetNavigationImage<7>},
    {"NAVIIMGFIRSTSLIDEDOWN", &SetNavigationImage<8>},
    {"NAVIIMGPREVSLIDEUP", &SetNavigationImage<9>},
    {"NAVIIMGPREVSLIDEOVER", &SetNavigationImage<10>},
    {"NAVIIMGPREVSLIDEDOWN", &SetNavigationImage<11>},
    {"NAVIIMGNEXTSLIDEUP", &SetNavigationImage<12>},
    {"NAVIIMGNEXTSLIDEOVER", &SetNavigationImage<13>},
    {"NAVIIMGNEXTSLIDEDOWN", &SetNavigationImage<14>},
    {"NAVIIMGLASTSLIDEUP", &SetNavigationImage<15>},
    {"NAVIIMGLASTSLIDEOVER", &SetNavigationImage<16>},
    {"NAVIIMGLASTSLIDEDOWN", &SetNavigationImage<17>},
    {"NAVIIMGSOUNDON", &SetNavigationImage<18>},
    {"NAVIIMGSOUNDONOVER", &SetNavigationImage<19>},
    {"NAVIIMGSOUNDOFF", &SetNavigationImage<20>},
    {"NAVIIMGSOUNDOFFOVER", &SetNavigationImage<21>},
    {"AVI", &OnAvi},
    {"AVISIZE", &SetNumber<&PlayerOptions::aviSize>},
    {"AVIIMAGETYPE", &SetNumber<&PlayerOptions::aviImageType>},
    {"AVICOMP", &SetText<&PlayerOptions::aviComp>},
    {"AVIQUALITY", &OnAviQuality},
    {"STATUSBAR", &SetNumber<&PlayerOptions::statusBar>},
    {"STATUSBARHEIGHT", &OnStatusBarHeight},
    {"STATUSBARSTOPIMG", &SetText<&PlayerOptions::statusBarStopImg>},
    {"STATUSBARENDIMG", &SetText<&PlayerOptions::statusBarEndImg>},
    {"STATUSBARNORMALIMG", &SetText<&PlayerOptions::statusBarNormalImg>},
    {"VIDEOCLICK", &SetNumber<&PlayerOptions::videoClick>},
    {"ASYNC", &SetNumber<&PlayerOptions::async>},
    {"HTMLNOMARGIN", &SetNumber<&PlayerOptions::htmlNoMargin>},
    {"HTML100PERCENT", &SetNumber<&PlayerOptions::html100Percent>},
    {"HTMLFIXEDSIZE", &OnHtmlFixedSize},
    {"MENUOFF", &SetNumber<&PlayerOptions::menuOff>},
};

constexpr KeyHandler kSlideListKeys[] = {
    {"SLIDELISTINDEX", &OnSlideListIndex},
    {"SLIDELISTID", &OnSlideListId},
    {"SLIDETITLEASCII", &OnSlideTitleAscii},
    {"SLIDETITLEFONTNAME", &OnSlideTitleFontName},
};

}  // namespace

std::span<const KeyHandler> PlayerKeyHandlers() { return kPlayerKeys; }
std::span<const KeyHandler> SlideListKeyHandlers() { return kSlideListKeys; }

}  // namespace driver
