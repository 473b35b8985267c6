// The main movie's set-up on the first slide: conversion-wide resources, the stage clip, the
// opening frames, the movie variables, the slide-movie holders, Protect and the background.
#include <string>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/buttons.h"
#include "engine/assembly/clipcontrol.h"
#include "engine/assembly/loadingscreen.h"
#include "engine/assembly/movieload.h"
#include "engine/assembly/navigation.h"
#include "engine/assembly/picutil.h"
#include "engine/assembly/sprites.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/player/mediainsert.h"
#include "engine/slides/conversion.h"
#include "engine/text/fontmeasure.h"
#include "engine/slides/slidestart.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/placementhold.h"
#include "engine/swf/records.h"
#include "engine/swf/shaperecords.h"
#include "engine/transitions/clipmask.h"
#include "platform/fs.h"

namespace driver {
namespace {

constexpr const char* kHitAreaName = "BGHITAREA";

// Video output: the frame folder, and the options a captured movie cannot use.
void SetUpVideoOutput(Conversion& c) {
  const std::string folder = VideoFrameFolder(c);
  if (!folder.empty()) {
    platform::fs::MakeDir(folder.substr(0, folder.size() - 1));
    c.slides.videoFrameFolder = folder;
  }
  c.player.navi = 0;
  c.header.imageType = 1;
  c.player.loading = 0;
  c.player.videoClick = 0;
  c.args.compress = 1;
  c.args.hostPage = 0;
  swf::WriteSetBackgroundColor(c.movies.main.pair, 0, 0, 0);
}

// The loading pictures (LOADINGCUSTOM nonzero), inserted into the main movie; a picture that
// cannot be inserted is absent.
void InsertLoadingPictures(Conversion& c, assembly::LoadingScreenArgs& screen) {
  MovieContext& main = c.movies.main;
  const PlayerOptions& p = c.player;
  for (size_t k = 0; k < kLoadingImageCount; ++k) {
    const LoadingImage& image = p.loadingImages[k];
    assembly::LoadingPicture& picture = screen.pictures[k];
    if (image.file.empty()) continue;
    player::MediaInsertArgs media;
    media.workFolder = c.header.workFolder;
    media.file = image.file;
    media.type = Int(image.type);
    media.frameRate = c.header.fps;
    media.quality = Int(c.args.jpegQuality);
    media.scale = Int(c.args.imageScale);
    media.samplingRate = c.header.samplingRate;
    picture.id = player::InsertMediaFile(main.pair, media, &main.nextCharacterId);
    picture.x = Int(image.x);
    picture.y = Int(image.y);
    picture.type = picture.id == 0 ? 0 : media.type;
  }
}

// The opening frames: the loading screen (five frames) with the stage clip below the text, or
// the plain first frame with the stage clip over every depth.
void WriteOpeningFrames(Conversion& c) {
  PlayerOptions& p = c.player;
  MovieContext& main = c.movies.main;
  if (p.loading != 1) {
    swf::WritePlaceObject2Mask(main.pair, c.slides.maskId, 1, 10000, 0, 0);
    CloseFrame(c, 1);
    return;
  }
  swf::WritePlaceObject2Mask(main.pair, c.slides.maskId, 1, 100, 0, 0);
  assembly::LoadingScreenArgs screen;
  if (p.loadingCustom != 0) {
    InsertLoadingPictures(c, screen);
  } else {
    p.loadingMsgType = 0;
    p.loadingMsgPosType = 0;
  }
  screen.width = c.header.width;
  screen.height = c.header.height;
  screen.fontColor = p.loadingFontColor;
  screen.backColor = p.loadingBackColor;
  screen.fontSize = p.loadingFontSize;
  screen.maskId = c.slides.maskId;
  screen.messageType = p.loadingMsgType;
  screen.positionType = p.loadingMsgPosType;
  screen.messageX = Int(p.loadingMsgX);
  screen.messageY = Int(p.loadingMsgY);
  assembly::WriteLoadingScreen(main.pair, c.header.workFolder, screen, &main.nextCharacterId,
                               &main.scriptFlags);
  for (int i = 0; i < 5; ++i) CountFrame(main);
}

// Divided output: two black holders of the stage size at depths 3 and 6, into which the slide
// movies are loaded.
void PlaceSlideMovieHolders(Conversion& c) {
  MovieContext& main = c.movies.main;
  SlideRun& run = c.slides;
  const std::string& work = c.header.workFolder;
  const uint16_t rectId = main.nextCharacterId;
  const uint16_t holder3 = static_cast<uint16_t>(rectId + 1);
  const uint16_t holder6 = static_cast<uint16_t>(rectId + 2);
  swf::WriteDefineShapeRectBlack(main.pair, c.header.width, StageClipHeight(c), rectId);
  assembly::WriteCharacterSprite(main.pair, work, rectId, holder3);
  assembly::WriteCharacterSprite(main.pair, work, rectId, holder6);
  main.nextCharacterId = static_cast<uint16_t>(rectId + 3);
  if (Settings().ScriptMode == 3) {
    run.holderNames[0] = assembly::ButtonInstanceName(holder3);
    run.holderNames[3] = assembly::ButtonInstanceName(holder6);
  }
  run.startLabelNames[0] = "startlabel3";
  run.startLabelNames[3] = "startlabel6";
  // A first slide without a transition hides them while it loads, then moves them off the stage
  // (see LayOutSlides).
  if (Settings().ScriptMode == 3) swf::HoldPlacementsToFrameEnd(main.pair);
  assembly::PlaceMovieHolderClip(work, main.pair, holder3, 3, 0, 0, run.holderNames[0],
                                 run.startLabelNames[0]);
  assembly::PlaceMovieHolderClip(work, main.pair, holder6, 6, 0, 0, run.holderNames[3],
                                 run.startLabelNames[3]);
}

// The background shape (black, or clear for a transparent background) and, for ActionScript 3,
// the black hit area a transparent background's buttons react on.
void DefineBackground(Conversion& c) {
  MovieContext& main = c.movies.main;
  SlideRun& run = c.slides;
  const HeaderOptions& h = c.header;
  const bool transparent = h.backgroundTransparent == 1;
  const uint16_t backgroundId = main.nextCharacterId++;
  if (transparent) {
    swf::WriteDefineShape3RectClear(main.pair, h.width, h.height, backgroundId);
    run.transparentBackgroundId = backgroundId;
  } else {
    swf::WriteDefineShapeRectBlack(main.pair, h.width, h.height, backgroundId);
  }
  SetScratchBackground(run.scratchBackground, backgroundId);

  if (transparent && Settings().ScriptMode == 3) {
    const uint16_t rectId = main.nextCharacterId;
    const uint16_t spriteId = static_cast<uint16_t>(rectId + 1);
    swf::WriteDefineShapeRectBlack(main.pair, h.width, h.height, rectId);
    assembly::WriteCharacterSprite(main.pair, h.workFolder, rectId, spriteId);
    swf::WritePlaceObject2Named(main.pair, spriteId, 10001, 0, 0, 0, kHitAreaName);
    main.nextCharacterId = static_cast<uint16_t>(rectId + 2);
    const std::string name = kHitAreaName;
    assembly::AddVarDeclaration(h.workFolder, "public var " + name + ";\r\n");
    assembly::AddFrameScript(h.workFolder,
                             name + ".visible = false\r\n" + name + ".mouseEnabled=false;\r\n",
                             main.frameCounter, &main.scriptFlags);
  }
}

}  // namespace

void SetUpMainMovie(Conversion& c) {
  HeaderOptions& h = c.header;
  SlideRun& run = c.slides;
  MovieContext& main = c.movies.main;
  const EngineSettings& s = Settings();
  const std::string& work = h.workFolder;

  run.fontLinkNames = text::ListFontLinkFonts();
  if (h.pptVersion >= 120) CopySlideBitmaps(work, h.firstSlideNumber);
  if (c.player.avi != 0) SetUpVideoOutput(c);

  run.maskId = main.nextCharacterId++;
  transitions::WriteClipRect(main.pair, 0, Int(h.width), 0, Int(StageClipHeight(c)), run.maskId);
  WriteOpeningFrames(c);

  const uint32_t frame = main.frameCounter;
  swf::WriteSetVariableString(work, main.pair, "lastslide", std::to_string(s.SLIDECOUNT) + ".0",
                              frame, &main.scriptFlags);
  swf::WriteSetVariableString(work, main.pair, "qovversion", s.QOVVERSION, frame,
                              &main.scriptFlags);
  swf::WriteSetVariableInt(work, main.pair, "pause", 0, frame, &main.scriptFlags);
  run.stopCountOffset = main.pair.movie.file.Tell();
  assembly::WriteStopCountPlaceholder(main.pair);
  assembly::WriteSlideSizeVariablesAction(main.pair, Int(h.width), Int(h.height));
  // The jumps to a label held in nextlabel or nowslide (closing frames, control bar) call it.
  assembly::WriteMovieGotoLabelFunction(main.pair, s.SLIDECOUNT);

  if (h.division != 0) PlaceSlideMovieHolders(c);
  if (h.protect == 1) swf::WriteProtectTag(main.pair);
  DefineBackground(c);

  if (h.division == 0) {
    const uint16_t spriteId = main.nextCharacterId++;
    assembly::WriteObjectsSprite(main.pair, work, std::span(&run.scratchBackground, 1), 0,
                                 spriteId);
    run.backgroundSpriteId = spriteId;
    // The first slide's transition takes the background as its slide left.
    for (const int32_t depth : {3, 6}) {
      assembly::PlaceSlideLeftPicture(main.pair, work, spriteId, depth, main.frameCounter,
                                      &main.scriptFlags);
    }
  }
}

}  // namespace driver
