// picconv3: picture conversions run by the converter program "picconv3" of the install folder.
// Every entry turns its arguments into one operation (a number 0..6 and its fields), starts the
// program with them as an argument vector (never a shell: a path may hold any character) and
// waits for it; the PNG entries then read the picture's size from the reply file the program
// leaves beside the source ("<source>.txt": width on the first line, height on the second).
//
// Operations: 0 png2jpg, 2 png2jpg2, 3 png2jpg3 (source PNG, target JPEG, first extra text,
// quality, second extra text, reply file); 1 png2png, 4 png2png3 (source, target); 5 pngresize
// (source, target, size value); 6 bmp2jpg (source BMP, target JPEG, width, height, quality).
// Quality fields carry the low 16 bits of the argument, unsigned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picconv3 {
inline constexpr int32_t kStarted = 0;
inline constexpr int32_t kNotStarted = 2;  // the program cannot be started
inline constexpr int32_t kFailed = 1;      // the program ended with a nonzero exit code
// The program could not write a file of the operation (no room, a write error; its exit code 2),
// as against a source it cannot read: every entry then gives this.
inline constexpr int32_t kNotWritten = 3;

// The program's argument vector of an operation: the program path (install folder + "/" +
// "picconv3"), the operation number, then each field in line order.
std::vector<std::string> OperationArguments(const std::string& installDir, int32_t op,
                                            const std::vector<std::string>& fields);
}  // namespace picconv3

extern "C" {

// The folder of the converter program (ANSI); the library keeps its own copy.
int32_t SetInstallDir(const char* folder);
// Nothing to start or end: 0.
int32_t GDIPLUSStart(void);
int32_t GDIPLUSEnd(void);

// Op 0/2/3. 0 when the reply gave both numbers (done flag 1), else kNotWritten when the program
// could not write, else 1, with width (0 without a first line), height (0 without a second) and
// done flag 0. A stale reply is deleted before the run and
// the reply after it; a line that is no decimal number counts as missing.
int32_t png2jpg(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                const char* firstExtra, int32_t quality, int16_t* done, const char* secondExtra);
int32_t png2jpg2(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                 const char* firstExtra, int32_t quality, int16_t* done, const char* secondExtra);
int32_t png2jpg3(int32_t* width, int32_t* height, const char* png, const char* jpeg,
                 const char* firstExtra, int32_t quality, int16_t* done, const char* secondExtra);
// Op 1/4/5/6: 0 when the program ran and ended with 0, kNotWritten when it could not write, 1
// when it ended otherwise, 2 when it cannot be started.
int32_t png2png(const char* source, const char* target);
int32_t png2png3(const char* source, const char* target);
int32_t pngresize(const char* source, const char* target, int32_t size);
int32_t bmp2jpg(const char* bmp, const char* jpeg, int32_t width, int32_t height, int32_t quality,
                int32_t unused);
}
