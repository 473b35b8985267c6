#include "engine/assembly/sprites.h"

#include <functional>

#include "engine/assembly/buttons.h"
#include "engine/assembly/fragments.h"
#include "engine/assembly/labels.h"
#include "engine/assembly/timelinescripts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/swf/displaylist.h"
#include "engine/swf/shaperecords.h"
#include "engine/swf/placementhold.h"
#include "engine/swf/records.h"
#include "platform/fs.h"

namespace assembly {

namespace {

using platform::fs::File;

std::string TwinPath(const std::string& bodyPath) {
  const size_t dot = bodyPath.rfind('.');
  if (dot != std::string::npos && bodyPath.compare(dot + 1, std::string::npos, "swf") == 0) {
    return bodyPath.substr(0, dot) + ".xml";
  }
  return bodyPath + ".xml";
}

// Creates "sprite.dat", lets place() write the placements, closes the frame (unless empty) and
// the body, and wraps it as a one-frame sprite.
int32_t BuildSprite(swf::MovieFilePair& pair, const std::string& folder, uint16_t spriteId,
                    bool showFrame, const std::function<void(swf::MovieFilePair&)>& place,
                    uint16_t frameCount = 1) {
  const std::string path = folder + kSpriteBodyStream;
  swf::MovieFilePair body = swf::CreateTempMovieFilePair(path, folder);
  if (!body.MovieOpen()) {
    driver::LogError("sprite body cannot be created: " + path);
    swf::CloseMovieFilePair(body);
    return 1;
  }
  // An ActionScript 3 player keeps one placement per depth in a sprite's frame too.
  if (driver::Settings().ScriptMode == 3) swf::HoldPlacementsEveryFrame(body);
  place(body);
  if (showFrame) swf::WriteShowFrame(body);
  swf::WriteEndTag(body);
  const bool failed = body.Failed();
  swf::CloseMovieFilePair(body);
  // A body cut short by a failed write must not become a sprite.
  if (failed) {
    driver::LogError("sprite body could not be written: " + path);
    return 1;
  }
  return WriteSpriteFromFile(pair, path, spriteId, frameCount);
}

// The copy's jump to the parent: nextlabel (set by the jump button) copied there, the parent to
// the label and played, nextlabel emptied. A copy played into this frame by another button (the
// background's, whose label the copy lacks) has no nextlabel and passes nothing on.
swf::Bytes JumpRelayActions(std::string_view label) {
  // The copy's nextlabel is emptied before the parent goes on: the parent's jump removes the
  // copy, and a statement after it would empty the parent's.
  swf::Bytes relay;
  swf::WriteActionPushString(relay, "nextlabel");
  swf::WriteActionPushString(relay, "nextlabel");
  swf::WriteActionGetVariable(relay);
  swf::WriteActionPushString(relay, "nextlabel");
  swf::WriteActionPushString(relay, "");
  swf::WriteActionSetVariable(relay);
  swf::WriteActionSetTarget(relay, "..");
  swf::WriteActionSetVariable(relay);
  swf::WriteActionGoToLabel(relay, label);
  swf::WriteActionPlay(relay);
  swf::WriteActionSetTarget(relay, "");
  swf::Bytes body;
  swf::WriteActionPushString(body, "nextlabel");
  swf::WriteActionGetVariable(body);
  swf::WriteActionPushString(body, "");
  swf::WriteActionStringEquals(body);
  swf::WriteActionIf(body, static_cast<int16_t>(relay.size()));
  body.insert(body.end(), relay.begin(), relay.end());
  swf::WriteActionEnd(body);
  return body;
}

enum class ObjectPicture { kCurrent, kSlideStart, kSlideEnd };

int32_t WriteObjectTableSprite(swf::MovieFilePair& pair, const std::string& folder,
                               std::span<const driver::SlideObject> objects, int16_t lastIndex,
                               uint16_t spriteId, ObjectPicture kind,
                               std::string_view jumpLabel = {}) {
  if (lastIndex >= 0 && static_cast<size_t>(lastIndex) >= objects.size()) {
    driver::LogError("object sprite refused: last index " + std::to_string(lastIndex) +
                     " beyond the table of " + std::to_string(objects.size()));
    return 1;
  }
  return BuildSprite(pair, folder, spriteId, true, [&](swf::MovieFilePair& body) {
    uint16_t depth = 0;
    for (int32_t i = 0; i <= lastIndex; ++i) {
      const driver::SlideObject& o = objects[static_cast<size_t>(i)];
      if (o.pieceCount == 0) continue;
      if (kind == ObjectPicture::kSlideEnd && o.visibleAtEnd != 1) continue;
      ++depth;
      uint16_t id =
          kind != ObjectPicture::kCurrent && o.ownPictureId != 0 ? o.ownPictureId : o.characterId;
      // The slide left is a picture: its buttons would still answer clicks (a link's sound with
      // no jump, a background's play on the picture).
      if (kind == ObjectPicture::kSlideEnd && o.faceButton != 0 && id == o.faceButton) {
        id = o.buttonFace;
      }
      const std::string link = kind == ObjectPicture::kSlideStart ? SlideStartLinkName(o) : "";
      if (!link.empty()) {
        swf::WritePlaceObject2Named(body, id, depth, o.startX, o.startY, o.startRotation, link);
      } else if (kind == ObjectPicture::kSlideStart) {
        swf::WritePlaceObject2(body, id, depth, o.startX, o.startY, o.startRotation, o.startAlpha);
      } else {
        swf::WritePlaceObject2(body, id, depth, o.x, o.y, o.rotation, o.alpha);
      }
      if (o.endFillColor != -1) {
        swf::WritePlaceObject2Recolor(body, o.pieceCount != 1 ? 1 : 0, depth,
                                      static_cast<uint32_t>(o.fillColor),
                                      static_cast<uint32_t>(o.endFillColor));
      }
    }
    if (jumpLabel.empty()) return;
    // The copy stands in its first frame; its buttons' jump comes to the second and goes on to
    // the parent, as a slide movie's jump goes on to the main movie.
    WriteStopAction(body);
    swf::WriteShowFrame(body);
    WriteFrameLabel(body, jumpLabel);
    WriteDoAction(body, JumpRelayActions(jumpLabel));
  }, jumpLabel.empty() ? 1 : 2);
}

}  // namespace

int32_t WriteSpriteFromFile(swf::MovieFilePair& pair, const std::string& bodyPath,
                            uint16_t spriteId, uint16_t frameCount) {
  File in;
  if (!platform::fs::IsRegularFile(bodyPath) || !in.Open(bodyPath, File::Mode::Read)) {
    driver::LogError("sprite body cannot be read: " + bodyPath);
    return 1;
  }
  const int64_t size = in.Size();
  if (size < 0 || size > int64_t{0xFFFFFFFF} - 4) {
    driver::LogError("sprite body size cannot be taken: " + bodyPath);
    return 1;
  }
  swf::Bytes head;
  swf::WriteTagHeader(head, swf::kTagDefineSprite, static_cast<uint32_t>(size + 4));
  swf::WriteU16(head, spriteId);
  swf::WriteU16(head, frameCount);
  if (int32_t rc = swf::WriteBytes(pair, head); rc != 0) return rc;
  // The header already holds the body's size: a short copy is an error, not a shorter tag.
  if (int32_t rc = swf::CopyFileToMovie(pair, in, size); rc != 0) return rc;
  in.Close();

  if (!swf::DisplayListOn()) return 0;
  const std::string twin = TwinPath(bodyPath);
  File tin;
  if (!platform::fs::IsRegularFile(twin) || !tin.Open(twin, File::Mode::Read)) {
    driver::LogError("sprite display list cannot be read: " + twin);
    return 1;
  }
  swf::WriteDisplayLine(
      pair, swf::Format("<sprite id=\"%u\" count=\"%u\">", static_cast<unsigned>(spriteId),
                        static_cast<unsigned>(frameCount)));
  if (pair.displayList.IsOpen() && CopyBlocks(tin, pair.displayList) != 0) return 0;
  swf::WriteDisplayLine(pair, "</sprite>");
  return 0;
}

std::string SlideStartLinkName(const driver::SlideObject& o) {
  const bool link = driver::Settings().ScriptMode == 3 && o.kind == driver::kObjectScriptedSprite &&
                    o.ownPictureId == 0 && o.movieNumber == 0 && o.soundNumber == 0;
  return link ? ButtonInstanceName(o.characterId) : std::string();
}

int32_t PlaceSlideLeftPicture(swf::MovieFilePair& pair, const std::string& folder,
                              uint16_t spriteId, int32_t depth, uint32_t frame,
                              FrameScriptFlags* flags) {
  if (driver::Settings().ScriptMode != 3) {
    return swf::WritePlaceObject2(pair, spriteId, depth, 0, 0, 0, 255);
  }
  const std::string name = swf::Format("slide%d", static_cast<int>(depth));
  if (int32_t rc = swf::WritePlaceObject2Named(pair, spriteId, depth, 0, 0, 0, name); rc != 0) {
    return rc;
  }
  AddVarDeclaration(folder, "public var " + name + ";\r\n");
  return AddArmingScript(folder, name,
                         name + ".mouseEnabled=false;\r\n" + name + ".mouseChildren=false;\r\n",
                         frame, flags);
}

int32_t WriteObjectsSprite(swf::MovieFilePair& pair, const std::string& folder,
                           std::span<const driver::SlideObject> objects, int16_t lastIndex,
                           uint16_t spriteId) {
  return WriteObjectTableSprite(pair, folder, objects, lastIndex, spriteId,
                                ObjectPicture::kCurrent);
}

int32_t WriteSlideStartSprite(swf::MovieFilePair& pair, const std::string& folder,
                              std::span<const driver::SlideObject> objects, int16_t lastIndex,
                              uint16_t spriteId) {
  return WriteObjectTableSprite(pair, folder, objects, lastIndex, spriteId,
                                ObjectPicture::kSlideStart);
}

int32_t WriteTransitionCopySprite(swf::MovieFilePair& pair, const std::string& folder,
                                  std::span<const driver::SlideObject> objects, int16_t lastIndex,
                                  uint16_t spriteId, std::string_view jumpLabel) {
  return WriteObjectTableSprite(pair, folder, objects, lastIndex, spriteId,
                                ObjectPicture::kSlideStart, jumpLabel);
}

int32_t WriteSlideEndSprite(swf::MovieFilePair& pair, const std::string& folder,
                            std::span<const driver::SlideObject> objects, int16_t lastIndex,
                            uint16_t spriteId) {
  return WriteObjectTableSprite(pair, folder, objects, lastIndex, spriteId,
                                ObjectPicture::kSlideEnd);
}

int32_t WriteCharacterSprite(swf::MovieFilePair& pair, const std::string& folder,
                             uint16_t characterId, uint16_t spriteId) {
  return WriteCharacterSpriteAt(pair, folder, characterId, 0, 0, spriteId);
}

int32_t WriteCharacterSpriteAt(swf::MovieFilePair& pair, const std::string& folder,
                               uint16_t characterId, int32_t x, int32_t y, uint16_t spriteId) {
  return BuildSprite(pair, folder, spriteId, true, [&](swf::MovieFilePair& body) {
    swf::WritePlaceObject2(body, characterId, 1, x, y, 0, 255);
  });
}

int32_t WriteTwoLayerSprite(swf::MovieFilePair& pair, const std::string& folder, uint16_t idA,
                            int32_t xA, int32_t yA, uint16_t idB, int32_t xB, int32_t yB,
                            uint16_t spriteId) {
  return WriteTwoLayerSpriteAlpha(pair, folder, idA, xA, yA, 255, idB, xB, yB, 255, spriteId);
}

int32_t WriteTwoLayerSpriteAlpha(swf::MovieFilePair& pair, const std::string& folder, uint16_t idA,
                                 int32_t xA, int32_t yA, int32_t alphaA, uint16_t idB, int32_t xB,
                                 int32_t yB, int32_t alphaB, uint16_t spriteId) {
  return BuildSprite(pair, folder, spriteId, true, [&](swf::MovieFilePair& body) {
    swf::WritePlaceObject2(body, idA, 1, xA, yA, 0, alphaA);
    swf::WritePlaceObject2(body, idB, 2, xB, yB, 0, alphaB);
  });
}

int32_t WriteMaskedHolderSprite(swf::MovieFilePair& pair, const std::string& folder,
                                uint16_t holderId, uint16_t maskId, uint16_t backgroundId,
                                int32_t x, int32_t y, double scale, uint16_t spriteId) {
  return BuildSprite(pair, folder, spriteId, true, [&](swf::MovieFilePair& body) {
    swf::WritePlaceObject2Mask(body, maskId, 1, 3, 0, 0);
    swf::WritePlaceObject2(body, backgroundId, 2, 0, 0, 0, 255);
    swf::WritePlaceObject2NamedScaled(body, holderId, 3, x, y, scale, 0, "m");
  });
}

int32_t WriteEmptySprite(swf::MovieFilePair& pair, const std::string& folder, uint16_t spriteId) {
  return BuildSprite(pair, folder, spriteId, false, [](swf::MovieFilePair&) {});
}

}  // namespace assembly
