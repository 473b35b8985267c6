/*
 * Binds the entry points of the picture helper libraries at run time and offers wrappers that
 * convert and resize pictures through them. One process-wide HelperDlls holds the libraries and
 * the table of entries, which each wrapper but ClipboardToWmf reads at the moment of its call.
 * BindPictureConverter fills the table from picconv, the base; BindOptionalDlls must follow it,
 * since it replaces some of those entries with ones from picconv3 or picconv2. Binders gather
 * entries in a copy and store it once the required names are found, so a library lacking one does
 * not leave a half-replaced set. An unbound converter answers 1.
 */
#include "engine/assembly/picconvert.h"

#include "platform/system.h"

namespace driver {
namespace {

// Overwrites entry even when the name is missing, leaving it null. That is why callers that must
// keep a working entry look names up into a copy of the table.
template <typename F>
bool Look(const platform::dynlib::Library& library, const char* name, F& entry) {
  entry = library.Function<F>(name);
  return entry != nullptr;
}

// "Loads by name": a library already loaded in this process is reused.
bool LoadOnce(platform::dynlib::Library& library, const std::string& name) {
  return library.IsLoaded() || library.Load(name);
}

// picconv3 replaces the PNG entries and bmp2jpg of picconv; SetInstallDir is called at once.
int32_t BindPicconv3(const platform::dynlib::Library& library, std::string_view installDir,
                     HelperDllEntries& entries) {
  // The folder has to be handed over before the other entries are looked up, and a library without
  // SetInstallDir is refused with the table untouched.
  SetInstallDirEntry setInstallDir = nullptr;
  if (!Look(library, "SetInstallDir", setInstallDir)) return 1;
  // A string_view need not end in a zero byte, so the text is copied to get a C string.
  const std::string folder(installDir);
  setInstallDir(folder.c_str());
  HelperDllEntries found = entries;
  if (!Look(library, "png2jpg", found.png2jpg) || !Look(library, "png2png", found.png2png) ||
      !Look(library, "png2jpg2", found.png2jpg2) || !Look(library, "png2jpg3", found.png2jpg3) ||
      !Look(library, "png2png3", found.png2png3) || !Look(library, "pngresize", found.pngresize) ||
      !Look(library, "bmp2jpg", found.bmp2jpg) || !Look(library, "GDIPLUSEnd", found.GDIPLUSEnd)) {
    return 1;
  }
  entries = found;
  return 0;
}

// picconv2 binds only after its picture library started; a failed start is remembered for the
// process and the library is never started again.
int32_t BindPicconv2(HelperDlls& dlls) {
  EngineSettings& settings = Settings();
  // With .NET 2 present nothing is bound here, even when picconv2 is loaded, and the table keeps
  // the entries it has. Both cases count as success, since picconv's own entries still serve.
  if (settings.GdiPlusStartFailed != 0 || settings.DotNetMissing == 0) return 0;
  const platform::dynlib::Library& library = dlls.picconv2;
  HelperDllEntries found = dlls.entries;
  if (!Look(library, "GDIPLUSStart", found.GDIPLUSStart)) return 1;
  // Stored ahead of the rest because the start has to run before the other entries may be taken;
  // the flag is set whether or not that start succeeds.
  dlls.entries.GDIPLUSStart = found.GDIPLUSStart;
  dlls.gdiPlusStartCalled = true;
  // A failed start returns 0, so the conversion goes on with picconv's entries. GDIPLUSEnd stays
  // null in that case, and CallGdiPlusEnd then does nothing.
  if (found.GDIPLUSStart() != 0) {
    settings.GdiPlusStartFailed = 1;
    return 0;
  }
  // bmp2jpg is not asked for, unlike in BindPicconv3, so picconv's stays in use beside picconv2's
  // PNG entries.
  if (!Look(library, "png2jpg", found.png2jpg) || !Look(library, "png2png", found.png2png) ||
      !Look(library, "png2jpg2", found.png2jpg2) || !Look(library, "png2jpg3", found.png2jpg3) ||
      !Look(library, "png2png3", found.png2png3) || !Look(library, "pngresize", found.pngresize) ||
      !Look(library, "GDIPLUSEnd", found.GDIPLUSEnd)) {
    return 1;
  }
  dlls.entries = found;
  return 0;
}

}  // namespace

// The static is built at the first call and shared by the whole process, so a rebinding changes
// what every later caller gets.
HelperDlls& PictureDlls() {
  static HelperDlls dlls;
  return dlls;
}

// Drops the optional libraries but keeps picconv loaded. A failed load is not reported here; it
// shows when BindPictureConverterEntries finds the library not loaded and returns 1.
void LoadPictureConverter() {
  HelperDlls& dlls = PictureDlls();
  LoadOnce(dlls.picconv, "picconv");
  // No entry may point into a library freed here; picconv's are bound at each conversion start.
  dlls.entries = HelperDllEntries{};
  // The settings hold a second copy of this pointer, so clearing the table alone would leave it
  // pointing into the freed glyphmap.
  Settings().GetGlyphIndicesX = nullptr;
  dlls.glyphmap.Free();
  dlls.picconv3.Free();
  dlls.picconv2.Free();
  dlls.clipdecoder.Free();
  dlls.gdiPlusStartCalled = false;
  // Only a starting value, as BindOptionalDlls sets it from the system. GdiPlusStartFailed is left
  // as it stands, so a start that failed earlier is not tried again.
  Settings().DotNetMissing = 0;
}

// Pointers go before libraries, as in LoadPictureConverter, but picconv is freed too. Afterwards
// the wrappers that use the table find null entries until BindPictureConverter loads picconv and
// binds it again.
void FreeHelperDlls() {
  HelperDlls& dlls = PictureDlls();
  dlls.entries = HelperDllEntries{};
  Settings().GetGlyphIndicesX = nullptr;
  dlls.picconv.Free();
  dlls.glyphmap.Free();
  dlls.picconv3.Free();
  dlls.picconv2.Free();
  dlls.clipdecoder.Free();
}

int32_t BindPictureConverterEntries(const platform::dynlib::Library& picconv,
                                    HelperDllEntries& entries) {
  // picconv is not asked for these two, so ones left by an earlier picconv3 or picconv2 would
  // survive the binding below. They are cleared even when the function then fails.
  entries.png2png = nullptr;
  entries.png2png3 = nullptr;
  if (!picconv.IsLoaded()) return 1;
  HelperDllEntries found = entries;
  if (!Look(picconv, "wmf2jpg", found.wmf2jpg) || !Look(picconv, "emf2jpg", found.emf2jpg) ||
      !Look(picconv, "emf2jpg2", found.emf2jpg2) || !Look(picconv, "png2jpg", found.png2jpg) ||
      !Look(picconv, "png2jpg2", found.png2jpg2) || !Look(picconv, "png2jpg3", found.png2jpg3) ||
      !Look(picconv, "doevent", found.doevent) || !Look(picconv, "bmp2jpg", found.bmp2jpg) ||
      !Look(picconv, "jpegresize", found.jpegresize) ||
      !Look(picconv, "bmpresize", found.bmpresize) || !Look(picconv, "bmp24bit", found.bmp24bit)) {
    return 1;
  }
  // Keeps picconv's own bmp2jpg under a second name, because BindPicconv3 may replace the first.
  // Bmp2JpgNotWritten compares the two to tell whose result code it has.
  found.picconvBmp2jpg = found.bmp2jpg;
  entries = found;
  return 0;
}

int32_t BindPictureConverter() {
  HelperDlls& dlls = PictureDlls();
  // A library missing when the engine loaded may be there now (a pipe host server keeps the
  // engine loaded for all its conversions): it is looked for again.
  LoadOnce(dlls.picconv, "picconv");
  return BindPictureConverterEntries(dlls.picconv, dlls.entries);
}

// A library that cannot be loaded is skipped without an error; one that loads but lacks a required
// entry gives 1 and ends the binding there. Entries that only optional libraries supply are
// cleared first, so none from an earlier conversion lingers.
int32_t BindOptionalDlls(std::string_view installDir, const OptionalDllNames& names) {
  HelperDlls& dlls = PictureDlls();
  EngineSettings& settings = Settings();
  HelperDllEntries& entries = dlls.entries;
  entries.GetGlyphIndicesX = nullptr;
  entries.pngresize = nullptr;
  entries.GDIPLUSStart = nullptr;
  entries.GDIPLUSEnd = nullptr;
  settings.GetGlyphIndicesX = nullptr;

  const int32_t windowsClass = platform::system::GetWindowsVersionClass();
  if (windowsClass >= 1 && LoadOnce(dlls.glyphmap, names.glyphmap)) {
    if (!Look(dlls.glyphmap, "GetGlyphIndicesX", entries.GetGlyphIndicesX)) return 1;
    settings.GetGlyphIndicesX = entries.GetGlyphIndicesX;
  }

  // Must be set before picconv2 is tried, since BindPicconv2 reads it.
  settings.DotNetMissing = platform::system::IsDotNet2Installed() ? 0 : 1;
  if (settings.DotNetMissing == 0 && LoadOnce(dlls.picconv3, names.picconv3)) {
    if (BindPicconv3(dlls.picconv3, installDir, entries) != 0) return 1;
  }

  // picconv2 stands in for picconv3. For example, with class 2 and no .NET 2, picconv3 is not
  // loaded here, so unless it already was, picconv2 is loaded and started.
  if (windowsClass >= 2 && !dlls.picconv3.IsLoaded() && LoadOnce(dlls.picconv2, names.picconv2)) {
    if (BindPicconv2(dlls) != 0) return 1;
  }

  if (windowsClass == 3 && LoadOnce(dlls.clipdecoder, names.clipdecoder)) {
    // Both video entries are stored together or not at all.
    HelperDllEntries found = entries;
    if (!Look(dlls.clipdecoder, "Video2BmpMF", found.Video2BmpMF) ||
        !Look(dlls.clipdecoder, "Video2WavMF", found.Video2WavMF)) {
      return 1;
    }
    entries = found;
  }
  return 0;
}

void CallGdiPlusEnd() {
  if (GdiPlusEntry end = PictureDlls().entries.GDIPLUSEnd) end();
}

// ---- Wrappers ----

namespace {

// Returns a reference to the live table, not a copy, so wrappers follow each rebinding.
const HelperDllEntries& Entries() { return PictureDlls().entries; }

}  // namespace

// Shared by the three metafile wrappers. Width and height go by address so that the library can
// write them; with a null entry they keep the caller's values and the result is 1.
int32_t CallMetafileEntry(MetafileToJpegEntry entry, int32_t& width, int32_t& height,
                          const std::string& metafile, const std::string& jpeg,
                          const std::string& maskBmp, uint32_t colour, int32_t quality,
                          const std::string& colourBmp, int32_t mode) {
  if (entry == nullptr) return 1;
  return entry(&width, &height, metafile.c_str(), jpeg.c_str(), maskBmp.c_str(), colour, quality,
               colourBmp.c_str(), mode);
}

int32_t CallPngEntry(PngToJpegEntry entry, int32_t& width, int32_t& height, const std::string& png,
                     const std::string& jpeg, const std::string& maskBmp, int32_t quality,
                     int16_t& alphaFlag, const std::string& colourBmp) {
  if (entry == nullptr) return 1;
  return entry(&width, &height, png.c_str(), jpeg.c_str(), maskBmp.c_str(), quality, &alphaFlag,
               colourBmp.c_str());
}

int32_t CallPngCopyEntry(PngToPngEntry entry, const std::string& source,
                         const std::string& target) {
  return entry == nullptr ? 1 : entry(source.c_str(), target.c_str());
}

// Gives 0 when unbound, where the converters give 1: having no messages to pump is no failure.
int32_t DoEvent() {
  MessagePumpEntry entry = Entries().doevent;
  return entry == nullptr ? 0 : entry();
}

int32_t Wmf2Jpg(int32_t& width, int32_t& height, const std::string& metafile,
                const std::string& jpeg, const std::string& maskBmp, uint32_t colour,
                int32_t quality, const std::string& colourBmp, int32_t mode) {
  return CallMetafileEntry(Entries().wmf2jpg, width, height, metafile, jpeg, maskBmp, colour,
                           quality, colourBmp, mode);
}

int32_t Emf2Jpg(int32_t& width, int32_t& height, const std::string& metafile,
                const std::string& jpeg, const std::string& maskBmp, uint32_t colour,
                int32_t quality, const std::string& colourBmp, int32_t mode) {
  return CallMetafileEntry(Entries().emf2jpg, width, height, metafile, jpeg, maskBmp, colour,
                           quality, colourBmp, mode);
}

int32_t Emf2Jpg2(int32_t& width, int32_t& height, const std::string& metafile,
                 const std::string& jpeg, const std::string& maskBmp, uint32_t colour,
                 int32_t quality, const std::string& colourBmp, int32_t mode) {
  return CallMetafileEntry(Entries().emf2jpg2, width, height, metafile, jpeg, maskBmp, colour,
                           quality, colourBmp, mode);
}

// The entry may be picconv's, picconv2's or picconv3's, whichever was bound last; the same holds
// for Png2Jpg2 and Png2Jpg3.
int32_t Png2Jpg(int32_t& width, int32_t& height, const std::string& png, const std::string& jpeg,
                const std::string& maskBmp, int32_t quality, int16_t& alphaFlag,
                const std::string& colourBmp) {
  return CallPngEntry(Entries().png2jpg, width, height, png, jpeg, maskBmp, quality, alphaFlag,
                      colourBmp);
}

int32_t Png2Jpg2(int32_t& width, int32_t& height, const std::string& png, const std::string& jpeg,
                 const std::string& maskBmp, int32_t quality, int16_t& alphaFlag,
                 const std::string& colourBmp) {
  return CallPngEntry(Entries().png2jpg2, width, height, png, jpeg, maskBmp, quality, alphaFlag,
                      colourBmp);
}

int32_t Png2Jpg3(int32_t& width, int32_t& height, const std::string& png, const std::string& jpeg,
                 const std::string& maskBmp, int32_t quality, int16_t& alphaFlag,
                 const std::string& colourBmp) {
  return CallPngEntry(Entries().png2jpg3, width, height, png, jpeg, maskBmp, quality, alphaFlag,
                      colourBmp);
}

// Lets a caller tell beforehand whether the copy is available, as picconv alone does not supply
// it.
bool Png2PngBound() { return Entries().png2png != nullptr; }
bool Png2Png3Bound() { return Entries().png2png3 != nullptr; }

int32_t Png2Png(const std::string& source, const std::string& target) {
  return CallPngCopyEntry(Entries().png2png, source, target);
}

int32_t Png2Png3(const std::string& source, const std::string& target) {
  return CallPngCopyEntry(Entries().png2png3, source, target);
}

int32_t PngResize(const std::string& source, const std::string& target, int32_t size) {
  PngResizeEntry entry = Entries().pngresize;
  return entry == nullptr ? 1 : entry(source.c_str(), target.c_str(), size);
}

// The same number can mean different things by library, so kPicconvNotWritten counts only while
// picconv's own bmp2jpg is bound. Ask before any rebinding, or the code is judged by the wrong
// library.
bool Bmp2JpgNotWritten(int32_t rc) {
  // picconv3's entries give 2 when its program cannot be started.
  return rc == kPicconv3NotWritten ||
         (rc == kPicconvNotWritten && Entries().bmp2jpg == Entries().picconvBmp2jpg);
}

int32_t Bmp2Jpg(const std::string& bmp, const std::string& jpeg, int32_t width, int32_t height,
                int32_t quality, int32_t mode) {
  BmpToJpegEntry entry = Entries().bmp2jpg;
  return entry == nullptr ? 1 : entry(bmp.c_str(), jpeg.c_str(), width, height, quality, mode);
}

int32_t JpegResize(const std::string& source, const std::string& target, int32_t width,
                   int32_t height, int32_t quality, int32_t mode) {
  JpegResizeEntry entry = Entries().jpegresize;
  return entry == nullptr ? 1 : entry(source.c_str(), target.c_str(), width, height, quality, mode);
}

int32_t BmpResize(const std::string& source, const std::string& target, int32_t width,
                  int32_t height, int32_t mode) {
  BmpResizeEntry entry = Entries().bmpresize;
  return entry == nullptr ? 1 : entry(source.c_str(), target.c_str(), width, height, mode);
}

// Shares BmpResize's signature but calls a separate export.
int32_t Bmp24Bit(const std::string& source, const std::string& target, int32_t width,
                 int32_t height, int32_t mode) {
  BmpResizeEntry entry = Entries().bmp24bit;
  return entry == nullptr ? 1 : entry(source.c_str(), target.c_str(), width, height, mode);
}

// Looked up in picconv at each call and not kept in the table, so a picconv without this export
// still passes BindPictureConverterEntries, and only this call gives 1.
int32_t ClipboardToWmf(const char* path) {
  auto entry = PictureDlls().picconv.Function<ClipboardToWmfEntry>("clipboard2wmf");
  return entry == nullptr ? 1 : entry(path);
}

}  // namespace driver
