/*
 * Checks and stores the conversion settings, one exported setter per value, and provides the lock
 * and registry helpers that conversions use too. A table row holds what distinguishes one setter
 * from another: the export's name, the registry value it writes and what it accepts. Each export
 * is a macro-made function that finds its row at build time and passes it to SetNumber or SetText.
 * These check the argument first, then take the cross-process lock, write a single value under the
 * settings key and release the lock, so a rejected argument never touches the lock or the
 * registry.
 */
#include "api/settings.h"


#include "api/deckdrive.h"
#include "platform/registry.h"

namespace deckdrive {
namespace {

namespace registry = platform::registry;

// The largest unsigned 32-bit number, used as an upper bound that excludes nothing. With a low of
// 1, as for SETWIDTH, 0 is the one number rejected.
constexpr uint32_t kAny = 0xFFFFFFFFu;
// These numbers are stored as text: 22 is written as the string "22", not as a DWORD.
constexpr Choice kSamplingRates[] = {{11, "11"}, {22, "22"}, {44, "44"}};
// Empty texts make SetNumber store the number itself, so this list merely restricts the input to
// 33, 55 or 100.
constexpr Choice kVideoSpeeds[] = {{33, {}}, {55, {}}, {100, {}}};
// Numbers 3 to 16 name no size: they are rejected like every other number.
constexpr Choice kNaviSizes[] = {{0, "600x320"}, {1, "750x420"}, {2, "960x600"}};

using enum Argument;

// The setters in the library's order.
constexpr SetterRow kSetters[] = {
    {"SETOUTPUTDIRECTORY", "OutputDirectory", kTextRequired},
    {"SETINPUTFILEDIRECTORY", "InputFileDirectory", kNumber, 0, 1},
    {"SETCOMPRESS", "Compress", kNumber, 0, 1},
    {"SETLOGFILE", "LogFile", kNumber, 0, 3},
    {"SETLOGDIRECTORY", "LogDirectory", kText},
    {"SETHQJPEG", "HQJpeg", kNumber, 0, 10},
    {"SETIMAGETYPE", "ImageType", kNumber, 0, 2},
    {"SETEMF2JPEG", "Emf2jpeg", kNumber, 0, 1},
    {"SETADDSTOP", "AddStop", kNumber, 0, 1},
    {"SETFPS", "FPS", kNumber, 60, 2550},
    {"SETSIZE", "Size", kNumber, 0, 1},
    {"SETSIZESCALE", "SizeScale", kNumber, 1, 1000},
    {"SETWIDTH", "Size_X", kNumber, 1, kAny},
    {"SETHEIGHT", "Size_Y", kNumber, 1, kAny},
    {"SETSAMPLINGRATE", "SamplingRate", kNumber, 0, 0, kSamplingRates},
    {"SETDIVISION", "Division", kNumber, 0, 2},
    {"SETDIVISIONOPTION", "DivisionOption", kNumber, 0, 1},
    {"SETOVERWRITE", "Overwrite", kNumber, 0, 1},
    {"SETLOADING", "Loading", kNumber, 0, 1},
    {"SETLOADINGFONTSIZE", "LoadingFontSize", kNumber, 0, kAny},
    {"SETLOADINGBACKCOLOR", "LoadingBackColor", kNumber, 0, kAny},
    {"SETLOADINGFONTCOLOR", "LoadingFontColor", kNumber, 0, kAny},
    {"SETLOADINGCUSTOM", "LoadingCustom", kNumber, 0, 1},
    {"SETLOADINGMSGTYPE", "LoadingMsgType", kNumber, 0, 4},
    {"SETLOADINGMSGPOSTYPE", "LoadingMsgPosType", kNumber, 0, 1},
    {"SETLOADINGMSGX", "LoadingMsgX", kNumber, 0, kAny},
    {"SETLOADINGMSGY", "LoadingMsgY", kNumber, 0, kAny},
    {"SETLOADINGIMG1", "LoadingIMG1", kText},
    {"SETLOADINGIMG1TYPE", "LoadingIMG1Type", kNumber, 0, 7},
    {"SETLOADINGIMG1X", "LoadingIMG1X", kNumber, 0, kAny},
    {"SETLOADINGIMG1Y", "LoadingIMG1Y", kNumber, 0, kAny},
    {"SETLOADINGIMG2", "LoadingIMG2", kText},
    {"SETLOADINGIMG2TYPE", "LoadingIMG2Type", kNumber, 0, 7},
    {"SETLOADINGIMG2X", "LoadingIMG2X", kNumber, 0, kAny},
    {"SETLOADINGIMG2Y", "LoadingIMG2Y", kNumber, 0, kAny},
    {"SETLOADINGIMG3", "LoadingIMG3", kText},
    {"SETLOADINGIMG3TYPE", "LoadingIMG3Type", kNumber, 0, 7},
    {"SETLOADINGIMG3X", "LoadingIMG3X", kNumber, 0, kAny},
    {"SETLOADINGIMG3Y", "LoadingIMG3Y", kNumber, 0, kAny},
    {"SETLOADINGIMG4", "LoadingIMG4", kText},
    {"SETLOADINGIMG4TYPE", "LoadingIMG4Type", kNumber, 0, 7},
    {"SETLOADINGIMG4X", "LoadingIMG4X", kNumber, 0, kAny},
    {"SETLOADINGIMG4Y", "LoadingIMG4Y", kNumber, 0, kAny},
    {"SETLOADINGIMG5", "LoadingIMG5", kText},
    {"SETLOADINGIMG5TYPE", "LoadingIMG5Type", kNumber, 0, 7},
    {"SETLOADINGIMG5X", "LoadingIMG5X", kNumber, 0, kAny},
    {"SETLOADINGIMG5Y", "LoadingIMG5Y", kNumber, 0, kAny},
    {"SETNAVI", "Navi", kNumber, 0, 1},
    {"SETNAVISIZE", "NaviSize", kNumber, 0, 0, kNaviSizes},
    {"SETNAVIFONTCOLOR", "NaviFontColor", kNumber, 0, kAny},
    {"SETNAVIBTNCOLOR", "NaviBtnColor", kNumber, 0, kAny},
    {"SETNAVIBACKCOLOR", "NaviBackColor", kNumber, 0, kAny},
    {"SETNAVIWINDOWCOLOR", "NaviWindowColor", kNumber, 0, kAny},
    {"SETNAVIINDEX", "NaviIndex", kNumber, 0, 1},
    {"SETNAVIINDEXSLIDENUMBER", "NaviIndexSlideNumber", kNumber, 0, 1},
    {"SETNAVICUSTOM", "NaviCustom", kNumber, 0, 1},
    {"SETNAVICUSTOMSLIDER", "NaviCustomSlider", kNumber, 0, 1},
    {"SETPROTECT", "Protect", kNumber, 0, 1},
    {"SETALTFONT", "ALTFONT", kText},
    {"SETBACKGROUNDTRANSPARENT", "BackgroundTransparent", kNumber, 0, 1},
    {"SETBACKGROUNDMONOCHROME", "BackgroundMonochrome", kNumber, 0, 1},
    {"SETDISABLEBACKGROUNDCLICK", "DisableBackgroundClick", kNumber, 0, 1},
    {"SETASYNC", "Async", kNumber, 0, 1},
    {"SETEXTRACONV", "Extraconv", kNumber, 0, 2},
    {"SETMENUOFF", "MenuOff", kNumber, 0, 1},
    {"SETMINIMUM", "Minimum", kNumber, 0, 1},
    {"SETHYPERLINK", "Hyperlink", kNumber, 0, 3},
    {"SETVIDEOQUALITY", "VideoQuality", kNumber, 1, 100},
    {"SETVIDEOSPEED", "VideoSpeed", kNumber, 0, 0, kVideoSpeeds},
    {"SETVIDEOCLICK", "VideoClick", kNumber, 0, 1},
    {"SETHTML", "HTML", kNumber, 0, 1},
    {"SETLOOP", "LOOP", kNumber, 0, 1},
    {"SETHTMLNOMARGIN", "HTMLNoMargin", kNumber, 0, 1},
    {"SETHTML100PERCENT", "HTML100Percent", kNumber, 0, 1},
    {"SETHTMLFIXEDSIZE", "HTMLFixedSize", kNumber, 0, 1},
    {"SETAVI", "AVI", kNumber, 0, 2},
    {"SETAVISIZE", "AVISize", kNumber, 0, 4},
    {"SETAVICOMP", "AVIComp", kTextRequired},
    {"SETAVIIMAGETYPE", "AVIImageType", kNumber, 0, 1},
    {"SETAVIQUALITY", "AVIQuality", kNumber, 0, 100},
    {"SETSTATUSBAR", "StatusBar", kNumber, 0, 1},
    {"SETSTATUSBARHEIGHT", "StatusBarHeight", kNumber, 0, kAny},
    {"SETSTATUSBARSTOPIMAGE", "StatusBarStopImage", kText},
    {"SETSTATUSBARENDIMAGE", "StatusBarEndImage", kText},
    {"SETSTATUSBARNORMALIMAGE", "StatusBarNormalImage", kText},
    {"SETCONVERTFLAG", "CONVERTFLAG", kNumber, 0, 1},
    {"SETASOFILENAME", "ASOFileName", kText},
    {"SETITEMINFO", "ItemInfo", kNumber, 0, 1},
    {"SETASOPTION", "ASOption", kNumber, 0, 1},
    {"SETFLASHVERSION", "FlashVersion", kNumber, 0, 1},
    {"SETASVERSION", "ASVersion", kNumber, 0, 1},
    {"SETASOUTPUT", "ASOutput", kNumber, 0, 1},
    {"SETHTML5", "HTML5", kNumber, 0, 1},
};

// Gives nullptr both for a number that is not listed and for a row without choices; SetNumber
// tells the two apart by looking at the row. The pointer refers to the constant arrays above, so
// it stays valid after the return.
const Choice* FindChoice(const SetterRow& row, uint32_t value) {
  for (const Choice& c : row.choices) {
    if (c.number == value) return &c;
  }
  return nullptr;
}

// Runs write under the lock.
template <typename Write>
int32_t Locked(Write write) {
  // Busy or failed locking is returned as it is and write is not run; otherwise the result of
  // write becomes the result of the setter. The lock is closed after write has returned, so no
  // other holder of the lock can see the setting half done.
  platform::ipc::Mutex lock;
  if (const int32_t rc = TakeLock(lock); rc != kDone) return rc;
  const int32_t rc = write();
  lock.Close();
  return rc;
}

}  // namespace

// The caller owns the mutex object and keeps the lock until it closes it. Nothing here waits: a
// second call made while a conversion runs gets kBusy at once, and retrying is up to the caller.
int32_t TakeLock(platform::ipc::Mutex& lock) {
  if (!lock.Create(kLockName)) return kFailed;
  // A holder that died leaves the lock free: that counts as taken, as an abandoned mutex does.
  if (lock.TryLock() != platform::ipc::kLocked) {
    // Closed here so that a caller can simply return on any result but kDone, without cleaning up.
    lock.Close();
    return kBusy;
  }
  return kDone;
}

// The type of the value is not looked at, just its bytes. On failure out keeps what the caller put
// there, so the result has to be tested before out is used.
bool ReadFourBytes(std::string_view key, std::string_view name, uint32_t& out) {
  registry::Value v;
  if (registry::ReadValue(registry::Root::CurrentUser, key, name, v) != registry::kOk ||
      v.data.size() > 4) {
    return false;
  }
  uint32_t n = 0;
  // Builds the number from the lowest byte up: the bytes 2C 01 00 00 give 0x2C + 0x01 * 256 = 300.
  // Missing high bytes count as zero, so 2C 01 alone also gives 300 and an empty value gives 0.
  // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended into the
  // higher ones.
  for (size_t i = 0; i < v.data.size(); ++i) {
    n |= static_cast<uint32_t>(static_cast<unsigned char>(v.data[i])) << (8 * i);
  }
  out = n;
  return true;
}

int32_t ReadSettingDword(std::string_view name, uint32_t& out) {
  return ReadFourBytes(kSettingsKey, name, out) ? kDone : kFailed;
}

// Takes no lock itself. The callers here already hold it: the setters through Locked, and WriteJob
// through the conversion that calls it.
int32_t WriteSettingDword(std::string_view name, uint32_t value) {
  return registry::WriteDword(registry::Root::CurrentUser, kSettingsKey, name, value) ==
                 registry::kOk
             ? kDone
             : kFailed;
}

int32_t WriteSettingString(std::string_view name, std::string_view text) {
  return registry::WriteString(registry::Root::CurrentUser, kSettingsKey, name, text) ==
                 registry::kOk
             ? kDone
             : kFailed;
}

std::span<const SetterRow> SetterTable() { return kSetters; }

// Compares the whole name, including case. This is the lookup for names known at run time; the
// exports below use Row instead.
const SetterRow* FindSetter(std::string_view exportName) {
  for (const SetterRow& row : kSetters) {
    if (row.exportName == exportName) return &row;
  }
  return nullptr;
}

int32_t SetNumber(const SetterRow& row, int32_t value) {
  // The comparison is unsigned, so a negative argument turns into a large number: -1 becomes
  // 4294967295, which a row of 0 to 1 rejects and a row up to kAny accepts and stores as FFFFFFFF.
  const auto number = static_cast<uint32_t>(value);
  const Choice* choice = FindChoice(row, number);
  // A row with choices ignores low and high, which is why such rows carry 0, 0. For SETNAVISIZE, 1
  // is found in the list and accepted, while 3 is not found and is rejected.
  const bool accepted =
      row.choices.empty() ? number >= row.low && number <= row.high : choice != nullptr;
  if (!accepted) return kRejected;
  return Locked([&] {
    // The choice decides the registry type: SETNAVISIZE with 1 writes the string "750x420", while
    // SETVIDEOSPEED with 55 has a choice without text and writes the DWORD 55. Rows without
    // choices end in the DWORD branch as well.
    return choice != nullptr && !choice->text.empty()
               ? WriteSettingString(row.valueName, choice->text)
               : WriteSettingDword(row.valueName, number);
  });
}

int32_t SetText(const SetterRow& row, const char* value) {
  // Required refers to the pointer alone: an empty string is accepted and stored even for a
  // kTextRequired row.
  if (value == nullptr && row.argument == kTextRequired) return kRejected;
  // For an optional text, null is stored as an empty string; the registry value is not deleted.
  // The text is neither checked nor converted.
  return Locked([&] { return WriteSettingString(row.valueName, value != nullptr ? value : ""); });
}

}  // namespace deckdrive

namespace {

// The row of an export, found when the library is built.
consteval const deckdrive::SetterRow& Row(std::string_view exportName) {
  // Being consteval, the search costs nothing at run time, and the reference it gives is to a
  // constant row that lives as long as the library.
  for (const deckdrive::SetterRow& row : deckdrive::kSetters) {
    if (row.exportName == exportName) return row;
  }
  // Reaching a throw during constant evaluation is a compile error, so an export whose name has no
  // row stops the build instead of failing in use.
  throw "no setter row";
}

}  // namespace

// The macro argument serves both as the function's name and, through #name, as the text Row looks
// for, so it must be spelled exactly like the first column of kSetters.
#define NUMBER_SETTER(name) \
  extern "C" int32_t name(int32_t value) { return deckdrive::SetNumber(Row(#name), value); }
// Choose the macro by the parameter type declared in deckdrive.h: a C function cannot be declared
// with two different parameter lists, so a mismatch does not compile.
#define TEXT_SETTER(name) \
  extern "C" int32_t name(const char* value) { return deckdrive::SetText(Row(#name), value); }

// A new setter needs three things that agree: a row in kSetters, a line here and a declaration in
// deckdrive.h. A row without a line here builds but exports nothing.
TEXT_SETTER(SETOUTPUTDIRECTORY)
NUMBER_SETTER(SETINPUTFILEDIRECTORY)
NUMBER_SETTER(SETCOMPRESS)
NUMBER_SETTER(SETLOGFILE)
TEXT_SETTER(SETLOGDIRECTORY)
NUMBER_SETTER(SETHQJPEG)
NUMBER_SETTER(SETIMAGETYPE)
NUMBER_SETTER(SETEMF2JPEG)
NUMBER_SETTER(SETADDSTOP)
NUMBER_SETTER(SETFPS)
NUMBER_SETTER(SETSIZE)
NUMBER_SETTER(SETSIZESCALE)
NUMBER_SETTER(SETWIDTH)
NUMBER_SETTER(SETHEIGHT)
NUMBER_SETTER(SETSAMPLINGRATE)
NUMBER_SETTER(SETDIVISION)
NUMBER_SETTER(SETDIVISIONOPTION)
NUMBER_SETTER(SETOVERWRITE)
NUMBER_SETTER(SETLOADING)
NUMBER_SETTER(SETLOADINGFONTSIZE)
NUMBER_SETTER(SETLOADINGBACKCOLOR)
NUMBER_SETTER(SETLOADINGFONTCOLOR)
NUMBER_SETTER(SETLOADINGCUSTOM)
NUMBER_SETTER(SETLOADINGMSGTYPE)
NUMBER_SETTER(SETLOADINGMSGPOSTYPE)
NUMBER_SETTER(SETLOADINGMSGX)
NUMBER_SETTER(SETLOADINGMSGY)
TEXT_SETTER(SETLOADINGIMG1)
NUMBER_SETTER(SETLOADINGIMG1TYPE)
NUMBER_SETTER(SETLOADINGIMG1X)
NUMBER_SETTER(SETLOADINGIMG1Y)
TEXT_SETTER(SETLOADINGIMG2)
NUMBER_SETTER(SETLOADINGIMG2TYPE)
NUMBER_SETTER(SETLOADINGIMG2X)
NUMBER_SETTER(SETLOADINGIMG2Y)
TEXT_SETTER(SETLOADINGIMG3)
NUMBER_SETTER(SETLOADINGIMG3TYPE)
NUMBER_SETTER(SETLOADINGIMG3X)
NUMBER_SETTER(SETLOADINGIMG3Y)
TEXT_SETTER(SETLOADINGIMG4)
NUMBER_SETTER(SETLOADINGIMG4TYPE)
NUMBER_SETTER(SETLOADINGIMG4X)
NUMBER_SETTER(SETLOADINGIMG4Y)
TEXT_SETTER(SETLOADINGIMG5)
NUMBER_SETTER(SETLOADINGIMG5TYPE)
NUMBER_SETTER(SETLOADINGIMG5X)
NUMBER_SETTER(SETLOADINGIMG5Y)
NUMBER_SETTER(SETNAVI)
NUMBER_SETTER(SETNAVISIZE)
NUMBER_SETTER(SETNAVIFONTCOLOR)
NUMBER_SETTER(SETNAVIBTNCOLOR)
NUMBER_SETTER(SETNAVIBACKCOLOR)
NUMBER_SETTER(SETNAVIWINDOWCOLOR)
NUMBER_SETTER(SETNAVIINDEX)
NUMBER_SETTER(SETNAVIINDEXSLIDENUMBER)
NUMBER_SETTER(SETNAVICUSTOM)
NUMBER_SETTER(SETNAVICUSTOMSLIDER)
NUMBER_SETTER(SETPROTECT)
TEXT_SETTER(SETALTFONT)
NUMBER_SETTER(SETBACKGROUNDTRANSPARENT)
NUMBER_SETTER(SETBACKGROUNDMONOCHROME)
NUMBER_SETTER(SETDISABLEBACKGROUNDCLICK)
NUMBER_SETTER(SETASYNC)
NUMBER_SETTER(SETEXTRACONV)
NUMBER_SETTER(SETMENUOFF)
NUMBER_SETTER(SETMINIMUM)
NUMBER_SETTER(SETHYPERLINK)
NUMBER_SETTER(SETVIDEOQUALITY)
NUMBER_SETTER(SETVIDEOSPEED)
NUMBER_SETTER(SETVIDEOCLICK)
NUMBER_SETTER(SETHTML)
NUMBER_SETTER(SETLOOP)
NUMBER_SETTER(SETHTMLNOMARGIN)
NUMBER_SETTER(SETHTML100PERCENT)
NUMBER_SETTER(SETHTMLFIXEDSIZE)
NUMBER_SETTER(SETAVI)
NUMBER_SETTER(SETAVISIZE)
TEXT_SETTER(SETAVICOMP)
NUMBER_SETTER(SETAVIIMAGETYPE)
NUMBER_SETTER(SETAVIQUALITY)
NUMBER_SETTER(SETSTATUSBAR)
NUMBER_SETTER(SETSTATUSBARHEIGHT)
TEXT_SETTER(SETSTATUSBARSTOPIMAGE)
TEXT_SETTER(SETSTATUSBARENDIMAGE)
TEXT_SETTER(SETSTATUSBARNORMALIMAGE)
NUMBER_SETTER(SETCONVERTFLAG)
TEXT_SETTER(SETASOFILENAME)
NUMBER_SETTER(SETITEMINFO)
NUMBER_SETTER(SETASOPTION)
NUMBER_SETTER(SETFLASHVERSION)
NUMBER_SETTER(SETASVERSION)
NUMBER_SETTER(SETASOUTPUT)
NUMBER_SETTER(SETHTML5)
