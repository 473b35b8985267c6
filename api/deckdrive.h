/* libdeckdrive.so: the conversion API. Settings are stored for the presentation application's
   add-in, which a conversion runs; strings are ANSI (CP932) byte strings.
   Results: 0 done; 1 argument rejected or the presentation application cannot be started;
   2 the lock cannot be created, the settings cannot be written, or the conversion failed;
   3 busy (another call of this library holds the lock, in any process of the user). */
#ifndef DECKDRIVE_H
#define DECKDRIVE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Conversions: the presentation file and, for the X forms, a slide list (1024 characters at
   most). CONVERT and CONVERTX return when the conversion is over; CONVERT2 and CONVERT2X start
   it (0 started) and return at once. */
int32_t CONVERT(const char* fileName);
int32_t CONVERTX(const char* fileName, const char* slideNumbers);
int32_t CONVERT2(const char* fileName);
int32_t CONVERT2X(const char* fileName, const char* slideNumbers);

/* The asynchronous conversion: whether it runs, then the engine's last progress record
   (phase, number of phases, position, total). Nothing is written when a pointer is null. */
void GETCONVERTSTATUS(int16_t* converting, int16_t* phase, int16_t* phaseCount, int16_t* position,
                      int16_t* total);
/* The same as "%1d%1d%1d%5d%5d" of the five values taken as unsigned 16-bit numbers; a buffer
   of 26 bytes holds every text. */
void GETCONVERTSTATUSSTRING(char* out);
/* Asks the running asynchronous conversion to stop: 0 asked, 2 none runs. */
int32_t CANCELCONVERT(void);

/* Settings: one setter per value; a value outside its accepted set gives 1. */
int32_t SETOUTPUTDIRECTORY(const char* value);
int32_t SETINPUTFILEDIRECTORY(int32_t value);
int32_t SETCOMPRESS(int32_t value);
int32_t SETLOGFILE(int32_t value);
int32_t SETLOGDIRECTORY(const char* value);
int32_t SETHQJPEG(int32_t value);
int32_t SETIMAGETYPE(int32_t value);
int32_t SETEMF2JPEG(int32_t value);
int32_t SETADDSTOP(int32_t value);
int32_t SETFPS(int32_t value);
int32_t SETSIZE(int32_t value);
int32_t SETSIZESCALE(int32_t value);
int32_t SETWIDTH(int32_t value);
int32_t SETHEIGHT(int32_t value);
int32_t SETSAMPLINGRATE(int32_t value);
int32_t SETDIVISION(int32_t value);
int32_t SETDIVISIONOPTION(int32_t value);
int32_t SETOVERWRITE(int32_t value);
int32_t SETLOADING(int32_t value);
int32_t SETLOADINGFONTSIZE(int32_t value);
int32_t SETLOADINGBACKCOLOR(int32_t value);
int32_t SETLOADINGFONTCOLOR(int32_t value);
int32_t SETLOADINGCUSTOM(int32_t value);
int32_t SETLOADINGMSGTYPE(int32_t value);
int32_t SETLOADINGMSGPOSTYPE(int32_t value);
int32_t SETLOADINGMSGX(int32_t value);
int32_t SETLOADINGMSGY(int32_t value);
int32_t SETLOADINGIMG1(const char* value);
int32_t SETLOADINGIMG1TYPE(int32_t value);
int32_t SETLOADINGIMG1X(int32_t value);
int32_t SETLOADINGIMG1Y(int32_t value);
int32_t SETLOADINGIMG2(const char* value);
int32_t SETLOADINGIMG2TYPE(int32_t value);
int32_t SETLOADINGIMG2X(int32_t value);
int32_t SETLOADINGIMG2Y(int32_t value);
int32_t SETLOADINGIMG3(const char* value);
int32_t SETLOADINGIMG3TYPE(int32_t value);
int32_t SETLOADINGIMG3X(int32_t value);
int32_t SETLOADINGIMG3Y(int32_t value);
int32_t SETLOADINGIMG4(const char* value);
int32_t SETLOADINGIMG4TYPE(int32_t value);
int32_t SETLOADINGIMG4X(int32_t value);
int32_t SETLOADINGIMG4Y(int32_t value);
int32_t SETLOADINGIMG5(const char* value);
int32_t SETLOADINGIMG5TYPE(int32_t value);
int32_t SETLOADINGIMG5X(int32_t value);
int32_t SETLOADINGIMG5Y(int32_t value);
int32_t SETNAVI(int32_t value);
int32_t SETNAVISIZE(int32_t value);
int32_t SETNAVIFONTCOLOR(int32_t value);
int32_t SETNAVIBTNCOLOR(int32_t value);
int32_t SETNAVIBACKCOLOR(int32_t value);
int32_t SETNAVIWINDOWCOLOR(int32_t value);
int32_t SETNAVIINDEX(int32_t value);
int32_t SETNAVIINDEXSLIDENUMBER(int32_t value);
int32_t SETNAVICUSTOM(int32_t value);
int32_t SETNAVICUSTOMSLIDER(int32_t value);
int32_t SETPROTECT(int32_t value);
int32_t SETALTFONT(const char* value);
int32_t SETBACKGROUNDTRANSPARENT(int32_t value);
int32_t SETBACKGROUNDMONOCHROME(int32_t value);
int32_t SETDISABLEBACKGROUNDCLICK(int32_t value);
int32_t SETASYNC(int32_t value);
int32_t SETEXTRACONV(int32_t value);
int32_t SETMENUOFF(int32_t value);
int32_t SETMINIMUM(int32_t value);
int32_t SETHYPERLINK(int32_t value);
int32_t SETVIDEOQUALITY(int32_t value);
int32_t SETVIDEOSPEED(int32_t value);
int32_t SETVIDEOCLICK(int32_t value);
int32_t SETHTML(int32_t value);
int32_t SETLOOP(int32_t value);
int32_t SETHTMLNOMARGIN(int32_t value);
int32_t SETHTML100PERCENT(int32_t value);
int32_t SETHTMLFIXEDSIZE(int32_t value);
int32_t SETAVI(int32_t value);
int32_t SETAVISIZE(int32_t value);
int32_t SETAVICOMP(const char* value);
int32_t SETAVIIMAGETYPE(int32_t value);
int32_t SETAVIQUALITY(int32_t value);
int32_t SETSTATUSBAR(int32_t value);
int32_t SETSTATUSBARHEIGHT(int32_t value);
int32_t SETSTATUSBARSTOPIMAGE(const char* value);
int32_t SETSTATUSBARENDIMAGE(const char* value);
int32_t SETSTATUSBARNORMALIMAGE(const char* value);
int32_t SETCONVERTFLAG(int32_t value);
int32_t SETASOFILENAME(const char* value);
int32_t SETITEMINFO(int32_t value);
int32_t SETASOPTION(int32_t value);
int32_t SETFLASHVERSION(int32_t value);
int32_t SETASVERSION(int32_t value);
int32_t SETASOUTPUT(int32_t value);
int32_t SETHTML5(int32_t value);

#ifdef __cplusplus
}
#endif

#endif
