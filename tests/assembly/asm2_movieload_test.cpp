// External movie loading: the ActionScript 3 loader text (declaration, handler, main loader, an
// escaped URL), the AVM1 GetURL2 DoAction with its 1024-byte UTF-8 limit, and the holder clip
// placement with its enterFrame clip actions.
#include <gtest/gtest.h>

#include "engine/assembly/movieload.h"
#include "tests/assembly/asm2_util.h"

namespace {

using asm2::Hex;

class Asm2MovieLoad : public asm2::WorkFolderTest {};

// Under mode 3 the load becomes script text for frame 2 and no movie tag. Number 0 gives the bare
// name loader_obj and no declaration; number 7 is padded to five digits, loader_obj00007, and
// declared in the VAR section. The second case also turns on the handler line and the closing
// mainloader assignment.
TEST_F(Asm2MovieLoad, ActionScript3Loader) {
  struct Case {
    uint16_t number;
    int32_t withHandler, mainLoader;
    const char* text;
    const char* declaration;  // "" none
  } cases[] = {
      {0, 0, 0,
       "loader_obj = new Loader();\r\nurl_obj = new URLRequest(\"main.swf\");\r\n"
       "loader_obj.load(url_obj);\r\nholder.addChild(loader_obj);\r\n",
       ""},
      {7, 1, 1,
       "loader_obj00007 = new Loader();\r\nurl_obj = new URLRequest(\"main.swf\");\r\n"
       "loader_obj00007.contentLoaderInfo.addEventListener(Event.COMPLETE,onDone);\r\n"
       "loader_obj00007.load(url_obj);\r\nholder.addChild(loader_obj00007);\r\n"
       "mainloader=loader_obj00007;\r\n",
       "public var loader_obj00007;\r\n"},
  };
  SetMode(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // The flags, the frame script and the VAR section outlive a single call, so each is reset
    // here; otherwise the second case could see the results of the first.
    flags_->fill(0);
    std::filesystem::remove(assembly::SectionPath(folder_, assembly::FrameScriptName(2)));
    ASSERT_EQ(assembly::CreateMainVarSection(folder_), 0);
    // The freshly created section has its own text, so the check compares against that text plus
    // the declaration and not against the declaration alone.
    const std::string varBefore = Section("VAR");
    ASSERT_EQ(Capture([&](auto& p) {
                return assembly::WriteLoadMovieScript(folder_, p, "main.swf", "holder",
                                                      c.withHandler, "onDone", c.number,
                                                      c.mainLoader, 2, flags_.get());
              }),
              0);
    EXPECT_TRUE(movie_.empty());
    EXPECT_EQ(FrameScript(2), c.text);
    EXPECT_EQ(Section("VAR"), varBefore + c.declaration);
  }
}

TEST_F(Asm2MovieLoad, UrlCannotBreakOutOfItsString) {
  SetMode(3);
  swf::MovieFilePair none;
  // The URL holds each character that could end or split the string literal: a backslash, a quote,
  // a carriage return and a line feed. Unescaped, the quote would close the literal and the rest
  // would be read as script statements.
  ASSERT_EQ(assembly::WriteLoadMovieScript(folder_, none, "a\\b\");evil();//\r\n.swf", "holder", 0,
                                           "", 0, 0, 2, flags_.get()),
            0);
  EXPECT_NE(
      FrameScript(2).find("url_obj = new URLRequest(\"a\\\\b\\\");evil();//\\r\\n.swf\");\r\n"),
      std::string::npos)
      << FrameScript(2);
}

TEST_F(Asm2MovieLoad, Avm1GetUrl2) {
  SetMode(1);
  ASSERT_EQ(Capture([&](auto& p) {
              return assembly::WriteLoadMovieScript(folder_, p, "0003.swf", "holder3", 1, "h", 3, 1,
                                                    2, flags_.get());
            }),
            0);
  // The header 0x0322 is tag code 12 with length 34: 4 bytes to set an empty target, 13 to push
  // the URL, 12 to push the clip name, 4 for GetURL2 and 1 for the end. The handler name, the
  // number and the main loader switch leave no trace in this mode.
  EXPECT_EQ(asm2::ToHex(movie_),
            asm2::ToHex(Hex("22 03 8B 01 00 00 96 0A 00 00 '0003.swf' 00 96 09 00 00 'holder3' 00 "
                            "9A 01 00 40 00")));
  auto tags = asm2::SplitTags(movie_);
  ASSERT_EQ(tags.size(), 1u);
  auto actions = swftest::DecodeDoAction(tags[0]);
  ASSERT_TRUE(actions.ok()) << actions.error;
  EXPECT_EQ(FrameScript(2), "");

  // The UTF-8 URL must fit 1024 bytes with its zero.
  for (auto [urlLength, rc] : {std::pair{size_t{1023}, 0}, std::pair{size_t{1024}, 1}}) {
    const size_t length = urlLength;  // a plain variable: lambdas may capture it
    SCOPED_TRACE(length);
    // Each u is one byte in UTF-8, so 1023 of them plus the zero fill the 1024 bytes exactly, and
    // one more is refused with nothing written.
    ASSERT_EQ(Capture([&](auto& p) {
                return assembly::WriteLoadMovieScript(folder_, p, std::string(length, 'u'), "h", 0,
                                                      "", 0, 0, 2, flags_.get());
              }),
              rc);
    if (rc == 0) {
      auto decoded = swftest::DecodeDoAction(asm2::SplitTags(movie_).at(0));
      ASSERT_TRUE(decoded.ok()) << decoded.error;
      // Action 0 sets the target, so the URL is the first value pushed by action 1. Its full
      // length shows that it was not cut.
      EXPECT_EQ(decoded.value[1].values.at(0).text.size(), length);
    } else {
      EXPECT_TRUE(movie_.empty());
    }
  }
  // With the second mode argument at 1 both writers report success but add nothing to the movie.
  SetMode(1, 1);
  ASSERT_EQ(Capture([&](auto& p) {
              return assembly::WriteLoadMovieScript(folder_, p, "0003.swf", "holder3", 0, "", 3, 0,
                                                    2, flags_.get()) +
                     assembly::PlaceMovieHolderClip(folder_, p, 40, 3, 0, 0, "holder3",
                                                    "startlabel3");
            }),
            0);
  EXPECT_TRUE(movie_.empty());
}

TEST_F(Asm2MovieLoad, HolderClipPlacement) {
  SetMode(3);
  ASSERT_EQ(Capture([&](auto& p) {
              return assembly::PlaceMovieHolderClip(folder_, p, 40, 3, 10, 20, "holder3",
                                                    "startlabel3");
            }),
            0);
  EXPECT_NE(Section("VAR").find("public var holder3;\r\n"), std::string::npos);
  auto tags = asm2::SplitTags(movie_);
  ASSERT_EQ(tags.size(), 1u);
  auto place = swftest::DecodePlaceObject2(tags[0]);
  ASSERT_TRUE(place.ok()) << place.error;
  EXPECT_EQ(place.value.name, "holder3");
  EXPECT_EQ(place.value.depth, 3);
  EXPECT_FALSE(place.value.hasClipActions);

  // AVM1: enterFrame actions set startlabelname to the label variable's name; the record's
  // length counts its End action.
  SetMode(1);
  ASSERT_EQ(Capture([&](auto& p) {
              return assembly::PlaceMovieHolderClip(folder_, p, 40, 3, 10, 20, "holder3",
                                                    "startlabel3");
            }),
            0);
  tags = asm2::SplitTags(movie_);
  ASSERT_EQ(tags.size(), 1u);
  const swf::Bytes& body = tags[0].body;
  EXPECT_EQ(tags[0].code, swftest::kTagPlaceObject2);
  // These PlaceObject2 flags announce clip actions (0x80), a name (0x20), a matrix (0x04) and a
  // character id (0x02).
  EXPECT_EQ(body.at(0), 0xA6);
  const swf::Bytes name = Hex("'holder3' 00");
  // The matrix before the name is bit-packed and varies in length, so the name is searched for
  // instead of being read at a fixed offset. Everything after its zero belongs to the clip
  // actions.
  auto at = std::search(body.begin(), body.end(), name.begin(), name.end());
  ASSERT_NE(at, body.end());
  const swf::Bytes clipActions(at + static_cast<long>(name.size()), body.end());
  const swf::Bytes actions =
      Hex("96 10 00 00 'startlabelname' 00 96 0D 00 00 'startlabel3' 00 1D 00");
  // After two reserved bytes come the flags of all events used and then those of this record, both
  // enterFrame. The record length 0x25 is 37: 19 bytes push the variable name, 16 push its value,
  // 1 sets the variable and 1 ends the actions.
  swf::Bytes expected = Hex("00 00 02 00 00 00 02 00 00 00 25 00 00 00");
  expected.insert(expected.end(), actions.begin(), actions.end());
  // A zero event flags field closes the list of clip action records.
  for (uint8_t b : Hex("00 00 00 00")) expected.push_back(b);
  EXPECT_EQ(asm2::ToHex(clipActions), asm2::ToHex(expected));
  EXPECT_TRUE(swftest::DecodeActions(actions).ok());
}

}  // namespace
