#include "hosts/qov/qov.h"

#include <cstdio>
#include <string>
#include <vector>

#include "api/deckdrive.h"
#include "platform/codepage.h"

namespace qov {
namespace {

// One keyword of "qov SET": the setter of its number or of its text.
struct Keyword {
  std::string_view name;
  int32_t (*number)(int32_t);
  int32_t (*text)(const char*);
};

// In the order in which they are compared.
constexpr Keyword kKeywords[] = {
    {"OUTPUTDIRECTORY", nullptr, &SETOUTPUTDIRECTORY},
    {"INPUTFILEDIRECTORY", &SETINPUTFILEDIRECTORY, nullptr},
    {"COMPRESS", &SETCOMPRESS, nullptr},
    {"PROTECT", &SETPROTECT, nullptr},
    {"ALTFONT", nullptr, &SETALTFONT},
    {"HYPERLINK", &SETHYPERLINK, nullptr},
    {"FPS", &SETFPS, nullptr},
    {"SAMPLINGRATE", &SETSAMPLINGRATE, nullptr},
    {"IMAGETYPE", &SETIMAGETYPE, nullptr},
    {"HQJPEG", &SETHQJPEG, nullptr},
    {"LOGFILE", &SETLOGFILE, nullptr},
    {"LOGDIRECTORY", nullptr, &SETLOGDIRECTORY},
    {"OVERWRITE", &SETOVERWRITE, nullptr},
    {"SIZE", &SETSIZE, nullptr},
    {"SIZESCALE", &SETSIZESCALE, nullptr},
    {"WIDTH", &SETWIDTH, nullptr},
    {"HEIGHT", &SETHEIGHT, nullptr},
    {"BACKGROUNDTRANSPARENT", &SETBACKGROUNDTRANSPARENT, nullptr},
    {"DISABLEBACKGROUNDCLICK", &SETDISABLEBACKGROUNDCLICK, nullptr},
    {"ADDSTOP", &SETADDSTOP, nullptr},
    {"MINIMUM", &SETMINIMUM, nullptr},
    {"BACKGROUNDMONOCHROME", &SETBACKGROUNDMONOCHROME, nullptr},
    {"EMF2JPEG", &SETEMF2JPEG, nullptr},
    {"DIVISION", &SETDIVISION, nullptr},
    {"DIVISIONOPTION", &SETDIVISIONOPTION, nullptr},
    {"ASYNC", &SETASYNC, nullptr},
    {"EXTRACONV", &SETEXTRACONV, nullptr},
    {"LOADING", &SETLOADING, nullptr},
    {"LOADINGFONTSIZE", &SETLOADINGFONTSIZE, nullptr},
    {"LOADINGFONTCOLOR", &SETLOADINGFONTCOLOR, nullptr},
    {"LOADINGBACKCOLOR", &SETLOADINGBACKCOLOR, nullptr},
    {"LOADINGCUSTOM", &SETLOADINGCUSTOM, nullptr},
    {"LOADINGMSGTYPE", &SETLOADINGMSGTYPE, nullptr},
    {"LOADINGMSGPOSTYPE", &SETLOADINGMSGPOSTYPE, nullptr},
    {"LOADINGMSGX", &SETLOADINGMSGX, nullptr},
    {"LOADINGMSGY", &SETLOADINGMSGY, nullptr},
    {"LOADINGIMG1", nullptr, &SETLOADINGIMG1},
    {"LOADINGIMG1TYPE", &SETLOADINGIMG1TYPE, nullptr},
    {"LOADINGIMG1X", &SETLOADINGIMG1X, nullptr},
    {"LOADINGIMG1Y", &SETLOADINGIMG1Y, nullptr},
    {"LOADINGIMG2", nullptr, &SETLOADINGIMG2},
    {"LOADINGIMG2TYPE", &SETLOADINGIMG2TYPE, nullptr},
    {"LOADINGIMG2X", &SETLOADINGIMG2X, nullptr},
    {"LOADINGIMG2Y", &SETLOADINGIMG2Y, nullptr},
    {"LOADINGIMG3", nullptr, &SETLOADINGIMG3},
    {"LOADINGIMG3TYPE", &SETLOADINGIMG3TYPE, nullptr},
    {"LOADINGIMG3X", &SETLOADINGIMG3X, nullptr},
    {"LOADINGIMG3Y", &SETLOADINGIMG3Y, nullptr},
    {"LOADINGIMG4", nullptr, &SETLOADINGIMG4},
    {"LOADINGIMG4TYPE", &SETLOADINGIMG4TYPE, nullptr},
    {"LOADINGIMG4X", &SETLOADINGIMG4X, nullptr},
    {"LOADINGIMG4Y", &SETLOADINGIMG4Y, nullptr},
    {"LOADINGIMG5", nullptr, &SETLOADINGIMG5},
    {"LOADINGIMG5TYPE", &SETLOADINGIMG5TYPE, nullptr},
    {"LOADINGIMG5X", &SETLOADINGIMG5X, nullptr},
    {"LOADINGIMG5Y", &SETLOADINGIMG5Y, nullptr},
    {"VIDEOQUALITY", &SETVIDEOQUALITY, nullptr},
    {"VIDEOSPEED", &SETVIDEOSPEED, nullptr},
    {"VIDEOCLICK", &SETVIDEOCLICK, nullptr},
    {"HTML", &SETHTML, nullptr},
    {"LOOP", &SETLOOP, nullptr},
    {"HTMLNOMARGIN", &SETHTMLNOMARGIN, nullptr},
    {"HTML100PERCENT", &SETHTML100PERCENT, nullptr},
    {"HTMLFIXEDSIZE", &SETHTMLFIXEDSIZE, nullptr},
    {"MENUOFF", &SETMENUOFF, nullptr},
    {"NAVI", &SETNAVI, nullptr},
    {"NAVISIZE", &SETNAVISIZE, nullptr},
    {"NAVIFONTCOLOR", &SETNAVIFONTCOLOR, nullptr},
    {"NAVIBTNCOLOR", &SETNAVIBTNCOLOR, nullptr},
    {"NAVIBACKCOLOR", &SETNAVIBACKCOLOR, nullptr},
    {"NAVIWINDOWCOLOR", &SETNAVIWINDOWCOLOR, nullptr},
    {"NAVIINDEX", &SETNAVIINDEX, nullptr},
    {"NAVIINDEXSLIDENUMBER", &SETNAVIINDEXSLIDENUMBER, nullptr},
    {"AVI", &SETAVI, nullptr},
    {"AVISIZE", &SETAVISIZE, nullptr},
    {"AVICOMP", nullptr, &SETAVICOMP},
    {"AVIIMAGETYPE", &SETAVIIMAGETYPE, nullptr},
    {"AVIQUALITY", &SETAVIQUALITY, nullptr},
    {"STATUSBAR", &SETSTATUSBAR, nullptr},
    {"STATUSBARHEIGHT", &SETSTATUSBARHEIGHT, nullptr},
    {"STATUSBARSTOPIMAGE", nullptr, &SETSTATUSBARSTOPIMAGE},
    {"STATUSBARENDIMAGE", nullptr, &SETSTATUSBARENDIMAGE},
    {"STATUSBARNORMALIMAGE", nullptr, &SETSTATUSBARNORMALIMAGE},
    {"CONVERTFLAG", &SETCONVERTFLAG, nullptr},
    {"ASOFILENAME", nullptr, &SETASOFILENAME},
    {"ITEMINFO", &SETITEMINFO, nullptr},
    {"ASOPTION", &SETASOPTION, nullptr},
    {"FLASHVERSION", &SETFLASHVERSION, nullptr},
    {"ASVERSION", &SETASVERSION, nullptr},
    {"ASOUTPUT", &SETASOUTPUT, nullptr},
    {"HTML5", &SETHTML5, nullptr},
};

int Usage() {
  std::fputs("qov CONVERT filename\n", stdout);
  std::fputs("qov CONVERTX filename slidenumstr\n", stdout);
  std::fputs("qov SET parmname value\n", stdout);
  return 2;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The export's result, and for a failure one line on standard error that says what it means:
// the exit code alone names no cause.
int Explained(std::string_view command, int32_t result) {
  const char* meaning = nullptr;
  switch (result) {
    case 0: return 0;
    case 1:
      meaning = command == "SET" ? "the value was refused"
                                 : "refused, or the presentation application could not be started "
                                   "(none registered: the LocalServer value of "
                                   "Software\\Classes\\PowerPoint.Application)";
      break;
    case 2: meaning = "the conversion failed (its log says why)"; break;
    case 3: meaning = "busy: another conversion is running"; break;
    default: meaning = "an unknown result"; break;
  }
  std::fprintf(stderr, "qov: %.*s gave %d: %s\n", static_cast<int>(command.size()),
               command.data(), static_cast<int>(result), meaning);
  return result;
}

}  // namespace

uint32_t ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  }
  const auto n = static_cast<uint32_t>(value);
  return negative ? 0u - n : n;
}

int RunQov(int argc, char** argv) {
  // Texts reach the library in the ANSI code page; one without an ANSI form is refused as the
  // library refuses a bad argument.
  std::vector<std::string> words;
  if (!platform::codepage::ArgumentsToAnsi(argc, argv, "qov", words)) return 1;
  if (words.size() == 2) {
    if (words[0] != "CONVERT") return Usage();
    return Explained("CONVERT", CONVERT(words[1].c_str()));
  }
  if (words.size() != 3) return Usage();
  if (words[0] == "CONVERTX")
    return Explained("CONVERTX", CONVERTX(words[1].c_str(), words[2].c_str()));
  if (words[0] != "SET") return Usage();
  for (const Keyword& k : kKeywords) {
    if (k.name != words[1]) continue;
    if (k.number != nullptr)
      return Explained("SET", k.number(static_cast<int32_t>(ReadNumber(words[2]))));
    return Explained("SET", k.text(words[2].c_str()));
  }
  std::fprintf(stderr, "qov: no setting is named %s\n", words[1].c_str());
  return 2;
}

}  // namespace qov
