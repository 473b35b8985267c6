#include "engine/swf/header.h"

#include <zlib.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/records.h"

namespace swf {

namespace {

using platform::fs::File;

constexpr size_t kBlock = 65536;

// Deflates the movie body (from byte 8) into out; true when the stream ended complete.
bool DeflateBody(File& in, OutputFile& out) {
  z_stream strm{};
  if (deflateInit(&strm, Z_DEFAULT_COMPRESSION) != Z_OK) {
    driver::LogError("movie compression could not start");
    return false;
  }
  std::vector<unsigned char> inBuf(kBlock);
  std::vector<unsigned char> outBuf(kBlock);
  strm.next_out = outBuf.data();
  strm.avail_out = kBlock;
  int flush = Z_NO_FLUSH;
  bool ok = false;
  for (;;) {
    if (strm.avail_in == 0) {
      size_t got = in.Read(inBuf.data(), kBlock);
      // A short read is the end of the movie: finish the stream from here on.
      if (got < kBlock) flush = Z_FINISH;
      strm.next_in = inBuf.data();
      strm.avail_in = static_cast<uInt>(got);
    }
    int rc = deflate(&strm, flush);
    if (rc == Z_STREAM_END) {
      size_t used = kBlock - strm.avail_out;
      ok = used == 0 || WriteRaw(out, outBuf.data(), used) == 0;
      break;
    }
    if (rc != Z_OK) {
      driver::LogError("movie compression failed");
      break;
    }
    if (strm.avail_out == 0) {
      if (WriteRaw(out, outBuf.data(), kBlock) != 0) break;
      strm.next_out = outBuf.data();
      strm.avail_out = kBlock;
    }
  }
  if (deflateEnd(&strm) != Z_OK) ok = false;
  return ok;
}

}  // namespace

int32_t WriteSwfHeader(Bytes& out, uint32_t fileLength, int32_t width, int32_t height,
                       uint16_t frameRate, uint16_t frameCount) {
  WriteBytes(out, "FWS", 3);
  WriteU8(out, driver::Settings().SwfVersion);
  WriteU32(out, fileLength);
  WriteRect(out, width, height);
  WriteU16(out, frameRate);
  return WriteU16(out, frameCount);
}

int32_t WriteSwfHeader(MovieFilePair& pair, uint32_t fileLength, int32_t width, int32_t height,
                       uint16_t frameRate, uint16_t frameCount) {
  return WriteBuilt(
      pair, [&](Bytes& b) { WriteSwfHeader(b, fileLength, width, height, frameRate, frameCount); });
}

int32_t WriteCompressedSwfHeader(Bytes& out, uint32_t uncompressedLength) {
  WriteBytes(out, "CWS", 3);
  WriteU8(out, driver::Settings().SwfVersion);
  return WriteU32(out, uncompressedLength);
}

int32_t WriteCompressedSwfHeader(MovieFilePair& pair, uint32_t uncompressedLength) {
  return WriteBuilt(pair, [&](Bytes& b) { WriteCompressedSwfHeader(b, uncompressedLength); });
}

int32_t RewriteSwfHeader(std::string_view moviePath, int32_t width, int32_t height,
                         uint16_t frameRate, uint16_t frameCount) {
  MovieFilePair pair = OpenExistingMovieFilePair(moviePath);
  int64_t size = pair.MovieOpen() ? pair.movie.file.Size() : -1;
  if (size < 0 || size > 0xFFFFFFFFll || !pair.movie.file.Seek(0, SEEK_SET)) {
    driver::LogError("movie header cannot be rewritten: " + std::string(moviePath));
    CloseMovieFilePair(pair);
    return 1;
  }
  int32_t rc =
      WriteSwfHeader(pair, static_cast<uint32_t>(size), width, height, frameRate, frameCount);
  CloseMovieFilePair(pair);
  return rc;
}

std::string CompressTempPath(std::string_view moviePath) {
  return std::string(moviePath) + ".cws.tmp";
}

int32_t CompressMovie(std::string_view moviePath, std::string_view workFolder, int32_t width,
                      int32_t height, int32_t frameRate, int32_t frameCount) {
  const std::string movie(moviePath);
  File in;
  if (!in.Open(movie, File::Mode::Read)) {
    driver::LogError("movie to compress cannot be opened: " + movie);
    return 0;
  }
  int64_t size = in.Size();
  if (size < 8 || size > 0xFFFFFFFFll || !in.Seek(8, SEEK_SET)) {
    driver::LogError("movie to compress is not a finished movie: " + movie);
    return 0;
  }
  // The compressed movie is built beside the movie and renamed over it only when complete, so
  // the only complete movie is never lost.
  const std::string temp = CompressTempPath(movie);
  OutputFile out;
  bool ok = out.file.Open(temp, File::Mode::Write);
  if (ok) {
    Bytes header;
    WriteCompressedSwfHeader(header, static_cast<uint32_t>(size));
    ok = WriteRaw(out, header.data(), header.size()) == 0 && DeflateBody(in, out) &&
         out.file.Flush();
    out.file.Close();
  }
  in.Close();
  if (ok && !platform::fs::Rename(temp, movie)) ok = false;
  if (!ok) {
    platform::fs::RemoveFile(temp);
    driver::LogError("movie compression failed; the uncompressed movie is kept: " + movie);
    return 0;
  }
  return 1;
}

}  // namespace swf
