// clipdecoder: a movie's frames as pictures of a slide movie, and its sound track as a WAV file,
// decoded through the FFmpeg layer. Everything it needs of the engine (picture conversion, the
// frame writers, the progress text) comes in as function pointers; it keeps no state between calls.
#pragma once

#include <cstdint>

extern "C" {

using ClipConverter = int32_t (*)(const char* bmp, const char* jpeg, int32_t width, int32_t height,
                                  int32_t quality, int32_t silent);
using ClipFrameWriter = int32_t (*)(int32_t movieHandle, int32_t displayListHandle,
                                    const char* jpeg, int32_t width, int32_t height, int32_t id);
using ClipProgressText = int32_t (*)(const char* text);

// Frames of the movie into pictures: every sample's frame number fn = time x frameRate (truncated);
// the first sample of a frame number divisible by the speed's step (33: 3, 50: 2, 100: 1, else 3)
// is written through the converter and the writer of the movie's kind (AVM1: ids n and n + 1, the
// list gets n + 1, the counter + 2; ActionScript 3: id n, the list gets n, the counter + 1).
// Frame numbers of 100,000 or more are ignored. Returns the frames the movie covers (at most
// 100,000; 0 when its length is unknown), 0 when it cannot be decoded.
int32_t Video2BmpMF(int32_t movieHandle, int32_t displayListHandle, const char* moviePath,
                    const char* workFolder, int32_t* width, int32_t* height, int32_t quality,
                    int32_t speed, double frameRate, uint16_t* frameIds, uint16_t* nextCharacterId,
                    ClipConverter converter, ClipFrameWriter pictureWriter,
                    ClipFrameWriter bitmapWriter, ClipProgressText progressText, uint8_t swfVersion,
                    uint8_t scriptMode, int32_t silent);

// The movie's first sound track as a 16-bit PCM WAV (its own rate, at most two channels); the
// WAV's size in bytes, or 0 when nothing usable was written (no file then remains).
int32_t Video2WavMF(const char* moviePath, const char* wavPath);
}
