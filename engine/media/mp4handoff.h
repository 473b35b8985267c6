// The MP4 files of the HTML5 output: the first embedded movie of a slide goes into the HTML5
// files folder as "%08d.mp4" (copied when it is an MP4 already, else made by the encoder program
// clipencoder) and is recorded for the slide's <video> element; the sound track "1.wav" becomes
// "1.m4a" the same way.
#pragma once

#include <cstdint>
#include <string>

namespace media {

// The ends of movie names, compared without regard to case.
bool IsMp4FileName(const std::string& path);         // ".mp4", ".m4v"
bool IsOtherMovieFileName(const std::string& path);  // ".avi", ".mpg", ".mov", ".asf", ".mpeg"
bool IsWmvFileName(const std::string& path);         // ".wmv"

// Starts installFolder + "clipencoder" with the seven fields (width, height and mode as their low
// 16 bits) and waits for it: 0 when it ran and succeeded, 1 when it failed (logged), 2 when it
// cannot be started.
int32_t RunClipEncoder(const std::string& installFolder, const std::string& input,
                       const std::string& intermediate, const std::string& output, int32_t width,
                       int32_t height, int32_t mode, const std::string& silence);

// The slide's first movie as the next "%08d.mp4" of the HTML5 files folder; Html5VideoEntry gets
// "%08d.mp4,%d,%d,%d,%d" (number, width, height, left, top) only when the MP4 was made. A movie
// that does not exist, cannot be decoded or has another kind changes nothing (the last two are
// logged).
void PrepareHtml5Video(const std::string& installFolder, const std::string& workFolder,
                       const std::string& moviePath, const std::string& html5Folder, int32_t width,
                       int32_t height, int16_t left, int16_t top, const std::string& silencePath);

// The number the next recorded video takes, less one (the engine's lifetime); tests set it back.
uint32_t& Html5VideoCounter();

}  // namespace media
