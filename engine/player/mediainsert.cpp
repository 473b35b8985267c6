/*
 * Turns a picture or movie file on disk into characters of an open movie and returns the id to
 * place, or 0. InsertMediaFileWithSize checks the path and picks a branch by extension; the branch
 * writes its tags with ids from the caller's counter, and Animate may then exchange the still
 * picture's id for that of a progress sprite. The .jpg, .bmp and .png branches move the counter
 * only once the picture is written, so a failed one leaves it where it was. Work files have fixed
 * names in the caller's work folder, so successive calls reuse them.
 */
#include "engine/player/mediainsert.h"

#include <span>
#include <string_view>
#include <vector>

#include "engine/assembly/clipsprites.h"
#include "engine/assembly/picconvert.h"
#include "engine/assembly/pictures.h"
#include "engine/assembly/sprites.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tempfiles.h"
#include "engine/core/utils.h"
#include "engine/media/audioextract.h"
#include "engine/media/moviegrab.h"
#include "engine/media/soundtags.h"
#include "engine/media/wav.h"
#include "engine/player/loadinganim.h"
#include "engine/swf/bitmaps.h"
#include "platform/fs.h"

namespace player {
namespace {

// Compared with >=, so a path of 259 bytes passes and one of 260 is refused.
constexpr size_t kPathLimit = 260;  // the converter's path buffers hold 259 bytes and the zero
// Animate checks this bound before it uses the type to index the wipe names.
constexpr int32_t kLargestLoadingType = 7;

// Logs the reason and returns the 0 that means "no character", so a failing step needs only one
// return statement.
uint16_t Fail(const std::string& file, const std::string& why) {
  driver::LogError("picture not inserted: " + file + " (" + why + ")");
  return 0;
}

// The last four characters, lower-cased (ASCII).
std::string Extension(const std::string& file) {
  // A name shorter than four characters is taken whole: size() - 4 would wrap around and substr
  // would throw. Such a name matches none of the extensions.
  std::string ext = file.size() >= 4 ? file.substr(file.size() - 4) : file;
  for (char& ch : ext) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return ext;
}

// The inserting functions ignore the result, so a file that cannot be registered does not stop the
// picture.
bool Register(const std::string& folder, const char* name) {
  return driver::RegisterTempFile(folder + name, folder) == 0;
}

// Bitmap b and shape b + 1 written: the counter moves on by two, the shape is the result.
uint16_t Defined(uint16_t* nextId) {
  *nextId = static_cast<uint16_t>(*nextId + 2);
  // With the counter at 10 on entry, the bitmap is 10 and the shape 11: the counter becomes 12 and
  // 11 is returned.
  return static_cast<uint16_t>(*nextId - 1);
}

// Needs no work file: the size is read from the JPEG itself and handed to the writer with the
// path.
uint16_t InsertJpeg(swf::MovieFilePair& pair, const std::string& file, uint16_t* nextId,
                    int32_t* w, int32_t* h) {
  if (swf::ReadJpegSize(file, w, h) != 0) return Fail(file, "the JPEG cannot be read");
  if (*w <= 0 || *h <= 0) return Fail(file, "the JPEG's size reads 0 x 0");
  if (assembly::WriteJpegPictureChecked(pair, file, *w, *h, *nextId) != 0) {
    return Fail(file, "the picture cannot be written");
  }
  return Defined(nextId);
}

// Goes through two work files: the converter makes a 24-bit copy, that copy becomes 32-bit pixels,
// and these are written as an opaque lossless picture.
uint16_t InsertBmp(swf::MovieFilePair& pair, const std::string& folder, const std::string& file,
                   uint16_t* nextId, int32_t* w, int32_t* h) {
  // A negative height passes here, since it only tells the row order; the converter still receives
  // it with its sign.
  if (swf::ReadBitmapSize(file, w, h) != 0 || *w <= 0 || *h == 0) {
    return Fail(file, "the bitmap's size cannot be read");
  }
  const auto& entries = driver::PictureDlls().entries;
  if (entries.bmp24bit == nullptr) return Fail(file, "no picture converter");
  const std::string b24 = folder + "LOADING.B24";
  const std::string bmd = folder + "LOADING.BMD";
  const int32_t rc = entries.bmp24bit(file.c_str(), b24.c_str(), *w, *h,
                                      driver::Settings().SILENTMODE);
  // Registered before the result is looked at, so that a file left by a failed conversion is also
  // on the list.
  Register(folder, "LOADING.B24");
  if (rc != 0) return Fail(file, "bmp24bit rc=" + std::to_string(rc));
  if (*h < 0) *h = -*h;  // a top-down bitmap: the 24-bit copy is read by its row count
  const int32_t converted = swf::ConvertBmpToRgb32File(b24, bmd, *w, *h);
  Register(folder, "LOADING.BMD");
  if (converted != 0) return Fail(file, "the bitmap cannot be converted");
  if (assembly::WriteOpaqueLosslessPicture(pair, bmd, *w, *h, *nextId) != 0) {
    return Fail(file, "the picture cannot be written");
  }
  return Defined(nextId);
}

// The converter produces a bitmap, a JPEG and an alpha file from the PNG. The picture is built
// from the bitmap and the alpha file; the JPEG is only registered.
uint16_t InsertPng(swf::MovieFilePair& pair, const std::string& folder, const std::string& file,
                   uint16_t* nextId, int32_t* w, int32_t* h) {
  const auto& entries = driver::PictureDlls().entries;
  if (entries.png2jpg2 == nullptr) return Fail(file, "no picture converter");
  const std::string bmp = folder + "loading.bmp";
  const std::string jpg = folder + "loading.jpg";
  const std::string alp = folder + "loading.alp";
  const std::string bmd = folder + "LOADING.BMD";
  // These are the output paths; the input path has already passed the same limit in
  // InsertMediaFileWithSize.
  if (bmp.size() >= kPathLimit || jpg.size() >= kPathLimit || alp.size() >= kPathLimit) {
    return Fail(file, "the work folder's path is too long");
  }
  int16_t alphaForm = 0;
  const int32_t rc = entries.png2jpg2(w, h, file.c_str(), jpg.c_str(), alp.c_str(), 100,
                                      &alphaForm, bmp.c_str());
  Register(folder, "loading.bmp");
  Register(folder, "loading.jpg");
  Register(folder, "loading.alp");
  if (rc != 0) return Fail(file, "png2jpg2 rc=" + std::to_string(rc));
  // The bitmap's own size replaces the one the converter reported, because its rows are what the
  // next step reads. A size of 0 or less is refused below.
  swf::ReadBitmapSize(bmp, w, h);
  const int32_t converted = swf::ConvertBmpToArgbFile(bmp, bmd, *w, *h);
  Register(folder, "LOADING.BMD");
  if (converted != 0 || *w <= 0 || *h <= 0) return Fail(file, "the PNG cannot be converted");
  // alphaForm is set by the converter and selects the writer that takes the alpha file: 0 the
  // masked one, any other value the alpha one. Both use the same two ids.
  const int32_t written =
      alphaForm == 0 ? assembly::WriteMaskedLosslessPicture(pair, bmd, alp, *w, *h, *nextId)
                     : assembly::WriteAlphaLosslessPicture(pair, bmd, alp, *w, *h, *nextId);
  if (written != 0) return Fail(file, "the picture cannot be written");
  return Defined(nextId);
}

// A movie or animated GIF as a clip sprite of its frames (at the movie's own size) and, for a
// movie with sound, its stream; the sprite plays on entry and loops.
uint16_t InsertMovie(swf::MovieFilePair& pair, const MediaInsertArgs& args, uint16_t* nextId,
                     int32_t* w, int32_t* h) {
  const std::string& folder = args.workFolder;
  const std::string& file = args.file;
  std::vector<uint16_t> own;
  uint16_t* list = args.frameList;
  // Without a list from the caller a local one is used. It is declared at function level because
  // list16 views it until the sprite is written.
  if (list == nullptr) {
    own.assign(media::kFrameIdListSize, 0);
    list = own.data();
  }
  *w = 0;
  *h = 0;
  media::GifOptions gif;
  gif.atLeastOneFrame = 1;
  // Leaves the ids of the frame pictures in list and returns their number; list16 later spans just
  // that many entries.
  const int32_t frames = media::GrabMovieFrames(pair, file, folder, w, h, args.quality, args.scale,
                                                args.frameRate, list, nextId, gif);
  Register(folder, "vgrab.bmp");
  Register(folder, "video.jpg");

  // The sound track at the movie's rate, one ADPCM block a frame; the movie is silent when a
  // step fails. Work files of an earlier medium never stand in for this one's.
  const std::string wav = folder + "movie.wav", converted = folder + "movie2.wav",
                    stream = folder + "moviewav.dat";
  for (const std::string& f : {wav, converted, stream}) platform::fs::RemoveFile(f);
  uint16_t perFrame = 0;
  bool sound = false;
  // ExtractMovieAudio and EncodeWavToAdpcmStream report success with a nonzero value,
  // ConvertWavFile with 0, hence the mixed tests.
  if (media::ExtractMovieAudio(file, wav, folder) != 0) {
    Register(folder, "videowav.dat");
    Register(folder, "movie.wav");
    Register(folder, "movie2.wav");
    Register(folder, "moviewav.dat");
    const auto rate = static_cast<uint16_t>(args.samplingRate);
    if (args.frameRate > 0.0 && media::ConvertWavFile(wav, converted, rate, 1) == 0) {
      // Samples for one movie frame, with the fraction dropped: 22050 Hz at 12 frames a second
      // gives 1837. The test above keeps a frame rate of 0 out of the division.
      perFrame = static_cast<uint16_t>(static_cast<double>(rate) / args.frameRate);
      sound = media::EncodeWavToAdpcmStream(converted, stream, perFrame, folder) != 0;
    }
  }
  // Stops a zero or negative count before it is cast to the span's unsigned length.
  if (frames <= 0) return Fail(file, "no frames could be taken from the movie");

  const std::span<const uint16_t> list16(list, static_cast<size_t>(frames));
  uint16_t id = 0;
  if (driver::IsGifFileName(file) != 0) {
    id = assembly::WritePictureSequenceSprite(pair, folder, list16, *nextId);
  } else {
    // Declared outside the test below because clip.stream.sound points to it until
    // WriteVideoClipSprite returns.
    platform::fs::File blocks;
    assembly::VideoClip clip;
    clip.frames = list16;
    clip.stream.rate = args.samplingRate;
    clip.stream.samplesPerFrame = perFrame;
    if (sound && blocks.Open(stream, platform::fs::File::Mode::Read)) {
      clip.stream.sound = &blocks;
      clip.stream.blockBytes = static_cast<uint16_t>(media::AdpcmBlockBytes(perFrame));
    }
    clip.width = static_cast<uint32_t>(*w);
    clip.height = static_cast<uint32_t>(*h);
    clip.playOnEntry = true;
    clip.loop = true;
    clip.noFirstScript = true;
    uint16_t lastPicture = 0;
    id = assembly::WriteVideoClipSprite(pair, folder, clip, *nextId, lastPicture);
  }
  if (id == 0) return Fail(file, "the clip cannot be written");
  return id;
}

// The progress animation of a loading picture; the still picture when it cannot be made.
uint16_t Animate(swf::MovieFilePair& pair, MediaInsertArgs& args, uint16_t picture, int32_t w,
                 int32_t h, uint16_t* nextId) {
  if (args.type == 0) return picture;
  if (args.type < 0 || args.type > kLargestLoadingType) {
    driver::LogError("loading picture type " + std::to_string(args.type) +
                     " is not known; the still picture is placed: " + args.file);
    args.type = 0;
    return picture;
  }
  const std::string& folder = args.workFolder;
  const auto pw = static_cast<uint16_t>(w);
  const auto ph = static_cast<uint16_t>(h);
  static constexpr const char* kWipes[] = {"Up", "Down", "Left", "Right"};
  int32_t rc = 0;
  switch (args.type) {
    case 5: rc = WriteLoadingShapeRevealAnimation(pair, folder, picture, pw, ph, nextId); break;
    case 6: rc = WriteLoadingFadeAnimation(pair, folder, picture, pw, ph); break;
    case 7: rc = WriteLoadingWheelAnimation(pair, folder, picture, pw, ph, nextId); break;
    // The range check leaves only types 1 to 4 for this case, so the index stays within the four
    // names: type 3 gives "Left".
    default:
      rc = WriteLoadingWipeAnimation(pair, folder, picture, pw, ph, kWipes[args.type - 1], nextId);
      break;
  }
  // The sprite's id is known only now, after the writer has taken its mask ids. With a picture at
  // 11 and a wipe of 100 masks, the masks are 12 to 111 and the sprite is 112.
  if (rc == 0) {
    rc = assembly::WriteSpriteFromFile(pair, folder + kLoadingAnimStreamName, *nextId,
                                       kLoadingAnimationFrames);
  }
  // The still shape is already in the movie, so the fallback has nothing more to write.
  if (rc != 0) {
    driver::LogError("loading animation not written; the still picture is placed: " + args.file);
    args.type = 0;
    return picture;
  }
  *nextId = static_cast<uint16_t>(*nextId + 1);
  return static_cast<uint16_t>(*nextId - 1);
}

}  // namespace

// Length, existence and kind are checked before anything is written, so a refusal on those grounds
// leaves the movie and the counter untouched. args is not const because Animate may reset its
// type.
uint16_t InsertMediaFileWithSize(swf::MovieFilePair& pair, MediaInsertArgs& args,
                                 uint16_t* nextId, int32_t* width, int32_t* height) {
  const std::string& file = args.file;
  if (file.size() >= kPathLimit) return Fail(file, "the path has 260 bytes or more");
  if (!platform::fs::IsRegularFile(file)) return Fail(file, "missing or not a file");
  const std::string ext = Extension(file);
  int32_t w = 0;
  int32_t h = 0;
  uint16_t id = 0;
  if (ext == ".jpg") {
    id = InsertJpeg(pair, file, nextId, &w, &h);
  } else if (ext == ".bmp") {
    id = InsertBmp(pair, args.workFolder, file, nextId, &w, &h);
  } else if (ext == ".png") {
    id = InsertPng(pair, args.workFolder, file, nextId, &w, &h);
  } else if (ext == ".avi" || ext == ".mpg" || ext == ".gif") {
    id = InsertMovie(pair, args, nextId, &w, &h);
  } else {
    return Fail(file, "not a .jpg, .bmp or .png picture");
  }
  // A branch may have filled w and h and still failed; that is why they are locals, copied out
  // only past this point.
  if (id == 0) return 0;
  *width = w;
  *height = h;
  return Animate(pair, args, id, w, h, nextId);
}

// For callers with no use for the size, which is dropped here.
uint16_t InsertMediaFile(swf::MovieFilePair& pair, MediaInsertArgs& args, uint16_t* nextId) {
  int32_t w = 0;
  int32_t h = 0;
  return InsertMediaFileWithSize(pair, args, nextId, &w, &h);
}

}  // namespace player
