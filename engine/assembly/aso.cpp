/*
 * Writes the lines of the script listing and turns the records of an .ASO file into DoAction tags.
 * The listing writers do nothing unless the mode is 2, and share one helper for the output.
 * ReadAsoIndex has to run first: it notes where each block of actions lies and which frames it is
 * for. InsertAsoActions then takes that index with its count, picks the records that fit one
 * frame, reads their bytes from the open file and writes them as a single tag.
 */
#include "engine/assembly/aso.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace assembly {

namespace {

using platform::fs::File;

constexpr uint16_t kTagDoAction = 12;

// A null or closed listing is passed over in silence, and a failed write is logged but not
// returned, so it does not show in the callers' results.
void WriteListingText(File* listing, std::string_view text) {
  if (listing == nullptr || !listing->IsOpen()) return;
  if (!listing->Write(text)) driver::LogError("cannot write the script listing");
}

uint32_t Le32(const uint8_t* p) {
  // The top byte is widened before its shift, because 0x80 or more moved up 24 bits does not fit a
  // signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Whether record i belongs to this frame: movie, slide and frame tests, each for the record alone.
bool RecordMatches(const AsoIndexArrays& ix, uint32_t i, uint16_t slide, bool mainMovie,
                   uint16_t frame, uint16_t first, uint16_t end) {
  uint16_t movie = ix.movie[i];
  // A plain number means that slide's own movie: a record with movie 3 fits slide movie 3, but not
  // the main movie while it is at slide 3.
  bool movieOk = movie == kAsoAllMovies || (movie == kAsoMainMovie && mainMovie) ||
                 (movie == kAsoSlideMovies && !mainMovie) || (movie == slide && !mainMovie);
  if (!movieOk) return false;
  uint16_t sel = ix.slide[i];
  if (!(sel == kAsoAll || sel == 0 || sel == slide)) return false;
  uint16_t fsel = ix.frame[i];
  if (fsel == kAsoAll) return true;
  // For slide 0 the frame number counts from 1, so frame 4 needs fsel 5. Otherwise the flag picks
  // the base, counted from 0: with first 10 and end 20, frame 12 matches fsel 2 under flag 1, and
  // frame 21 matches fsel 1 under flag 2.
  if (sel == 0) return fsel == static_cast<uint16_t>(frame + 1);
  switch (ix.flag[i]) {
    case 0:
      return true;
    case 1:
      return fsel == static_cast<uint16_t>(frame - first);
    case 2:
      return end > first && fsel == static_cast<uint16_t>(frame - end);
    default:
      return false;
  }
}

}  // namespace

int32_t WriteListingSlideStart(int32_t mode, File* listing, uint16_t slide) {
  if (mode != 2) return 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "********** slide%5u START **********\r\n",
                static_cast<unsigned>(slide));
  WriteListingText(listing, buf);
  return 0;
}

int32_t WriteListingLine(int32_t mode, File* listing, std::string_view text) {
  if (mode != 2) return 0;
  WriteListingText(listing, std::string(text) + "\r\n");
  return 0;
}

int32_t WriteListingTextLine(int32_t mode, File* listing, std::string_view prefix,
                             std::span<const std::string> texts, std::span<const int16_t> ids,
                             uint16_t count, int16_t idSought) {
  if (mode != 2 || count == 0) return 0;
  size_t n = count;
  if (n > texts.size() || n > ids.size()) {
    driver::LogError("listing text count " + std::to_string(count) + " beyond its table");
    n = std::min(texts.size(), ids.size());
  }
  std::string_view found;
  // An id that is not in the table still gives a line, with nothing between the quotes.
  for (size_t i = 0; i < n; ++i)
    if (ids[i] == idSought) found = texts[i];
  std::string line(prefix);
  line += " \"";
  line += found;
  line += "\"\r\n";
  WriteListingText(listing, line);
  return 0;
}

int32_t WriteListingFrameEnd(int32_t mode, File* listing, uint16_t frame, uint16_t slide,
                             uint8_t kind) {
  if (mode != 2) return 0;
  char buf[96];
  if (kind != 0)
    std::snprintf(buf, sizeof buf, "---------- slide%5u frame%5u END ----------\r\n",
                  static_cast<unsigned>(slide), static_cast<unsigned>(frame));
  else
    std::snprintf(buf, sizeof buf, "---------- slidemain  frame%5u END ----------\r\n",
                  static_cast<unsigned>(frame));
  WriteListingText(listing, buf);
  return 0;
}

int32_t ReadAsoIndex(const std::string& path, AsoIndexArrays& index) {
  File f;
  if (!platform::fs::IsRegularFile(path) || !f.Open(path, File::Mode::Read)) {
    driver::LogError("action file missing: " + path);
    return -1;
  }
  uint8_t sig[4];
  if (f.Read(sig, 4) != 4 || sig[0] != 'A' || sig[1] != 'S' || sig[2] != 'O' || sig[3] != 1) {
    driver::LogError("action file has a wrong signature or version: " + path);
    return -1;
  }
  int64_t size = f.Size();
  int64_t pos = 4;
  uint32_t count = 0;
  for (;;) {
    uint8_t h[12];
    const size_t got = f.Read(h, 12);
    // A zero length ends the file even when fewer than 12 bytes follow it.
    if (got >= 4 && Le32(h) == 0) return static_cast<int32_t>(count);
    if (got != 12) {
      driver::LogError("action file truncated: " + path);
      return 0;
    }
    pos += 12;
    uint32_t length = Le32(h);
    // Tested after the zero length, so a file of exactly 1000 records and its end word is
    // accepted.
    if (count == kAsoMaxRecords) {
      driver::LogError("action file holds more than 1000 records: " + path);
      return 0;
    }
    // Comparing with the bytes left, in 64 bits, keeps a huge length from wrapping. In a file of
    // 100 bytes, the first record's data starts at 16 and may be up to 84 long.
    if (size < 0 || static_cast<int64_t>(length) > size - pos) {
      driver::LogError("action file record " + std::to_string(count) +
                       " runs past the end of the file: " + path);
      return 0;
    }
    index.length[count] = length;
    index.movie[count] = Le16(h + 4);
    index.frame[count] = Le16(h + 6);
    index.slide[count] = Le16(h + 8);
    index.flag[count] = Le16(h + 10);
    index.offset[count] = static_cast<uint32_t>(pos);
    ++count;
    pos += length;
    if (!f.Seek(pos, SEEK_SET)) {
      driver::LogError("action file cannot be read: " + path);
      return 0;
    }
  }
}

int32_t InsertAsoActions(const std::string& path, uint32_t count, swf::MovieFilePair& pair,
                         File& actions, uint16_t slide, uint8_t mainMovie, uint16_t frame,
                         uint16_t slideFirstFrame, uint16_t slideEndFrame,
                         const AsoIndexArrays& index) {
  if (driver::Settings().ScriptMode != 1 || path.empty() || count == 0) return 0;
  if (count > kAsoMaxRecords) {
    driver::LogError("action record count " + std::to_string(count) + " beyond the index");
    return 1;
  }
  // The body is gathered first, so the tag never declares bytes it does not hold.
  swf::Bytes body;
  for (uint32_t i = 0; i < count; ++i) {
    if (!RecordMatches(index, i, slide, mainMovie != 0, frame, slideFirstFrame, slideEndFrame))
      continue;
    if (!actions.Seek(index.offset[i], SEEK_SET)) {
      driver::LogError("cannot seek in action file " + path);
      return 1;
    }
    // Records are joined in index order, which is also the order in which their actions run.
    size_t at = body.size();
    body.resize(at + index.length[i]);
    size_t done = 0;
    while (done < index.length[i]) {
      size_t want = std::min<size_t>(1024, index.length[i] - done);
      size_t got = actions.Read(body.data() + at + done, want);
      if (got != want) {
        driver::LogError("cannot read action record " + std::to_string(i) + " of " + path);
        return 1;
      }
      done += got;
    }
  }
  // One End closes all the joined records; a frame without a match gets a tag holding this byte
  // alone.
  body.push_back(0);  // End action
  return swf::WriteTag(pair, kTagDoAction, body);
}

}  // namespace assembly
