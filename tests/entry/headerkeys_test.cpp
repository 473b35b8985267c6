// Header keys: what each stores in the conversion and the engine settings, and the side actions
// of TEMPDIR, SLIDENUMSTR, DIVISION, HTML5, ASVERSION, ASOFILENAME, EXTRACONV and PPTVERSION.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/assembly/as3sections.h"
#include "engine/assembly/picconvert.h"
#include "engine/core/tempfiles.h"
#include "engine/driver/entry.h"
#include "platform/codepage.h"
#include "tests/entry/entry_util.h"

namespace driver {
namespace {

using entry_test::Exists;
using entry_test::Feed;
using entry_test::NewConversion;
using entry_test::ReadAll;
using entry_test::Root;

class HeaderKeys : public entry_test::SettingsGuard {
 protected:
  Root root;
};

TEST_F(HeaderKeys, StoredValues) {
  const std::string longFont(100, 'F');
  const struct {
    std::vector<std::string> lines;
    std::function<void(const Conversion&)> check;
  } cases[] = {
      {{},
       [](const Conversion& c) {
         EXPECT_EQ(c.header.frameRate, 3072);
         EXPECT_EQ(c.header.sizeScale, 10000u);
         EXPECT_EQ(c.header.samplingRate, 11025u);
         EXPECT_EQ(c.header.hqJpegQuality, 75u);
         EXPECT_EQ(c.header.hyperlinkTarget, "_blank");
         EXPECT_EQ(c.header.slideShowAdvanceMode, 1u);
         EXPECT_EQ(c.header.firstSlideNumber, 1u);
         EXPECT_EQ(Settings().SILENTMODE, 1);
         EXPECT_EQ(Settings().ScriptMode, 1);
         EXPECT_EQ(Settings().SwfVersion, 6);
         EXPECT_STREQ(Settings().DefaultFontName, "Times New Roman");
       }},
      {{"FPS:29.97"},
       [](const Conversion& c) {
         EXPECT_EQ(c.header.frameRate, 0x1DF8);
         EXPECT_DOUBLE_EQ(c.header.fps, 29.97);
       }},
      {{"FPS:5.5"},
       [](const Conversion& c) {
         EXPECT_EQ(c.header.frameRate, 0x0600);
         EXPECT_EQ(c.header.fps, 6.0);
       }},
      {{"FPS:300"},
       [](const Conversion& c) {
         EXPECT_EQ(c.header.frameRate, 65280);
         EXPECT_EQ(c.header.fps, 255.0);
       }},
      {{"FPS:1e999"}, [](const Conversion& c) { EXPECT_EQ(c.header.frameRate, 65280); }},
      {{"IMAGEOPTION:2", "FPS:30"},
       [](const Conversion& c) {
         EXPECT_EQ(c.header.fps, 12.0);
         EXPECT_EQ(c.header.frameRate, 3072);
         EXPECT_EQ(c.args.jpegQuality, 65u);
       }},
      {{"FPS:30", "IMAGEOPTION:2"}, [](const Conversion& c) { EXPECT_EQ(c.header.fps, 30.0); }},
      {{"SIZESCALE:5000", "SIZEWIDTH:800", "SIZEHEIGHT:601"},
       [](const Conversion& c) {
         EXPECT_EQ(c.header.width, 400u);
         EXPECT_EQ(c.header.height, 300u);
       }},
      {{"SIZESCALE:50", "SIZEWIDTH:800"},
       [](const Conversion& c) {
         EXPECT_EQ(c.header.sizeScale, 10000u);
         EXPECT_EQ(c.header.width, 800u);
       }},
      {{"SIZESCALE:100001"}, [](const Conversion& c) { EXPECT_EQ(c.header.sizeScale, 10000u); }},
      {{"SIZESCALE:100000"}, [](const Conversion& c) { EXPECT_EQ(c.header.sizeScale, 100000u); }},
      {{"SAMPLINGRATE:22"}, [](const Conversion& c) { EXPECT_EQ(c.header.samplingRate, 22050u); }},
      {{"SAMPLINGRATE:48"}, [](const Conversion& c) { EXPECT_EQ(c.header.samplingRate, 11025u); }},
      {{"HQJPEG:11"}, [](const Conversion& c) { EXPECT_EQ(c.header.hqJpegQuality, 75u); }},
      {{"HQJPEG:3"}, [](const Conversion& c) { EXPECT_EQ(c.header.hqJpegQuality, 80u); }},
      {{"HQJPEG:10"}, [](const Conversion& c) { EXPECT_EQ(c.header.hqJpegQuality, 10u); }},
      {{"IMAGEOPTION:2", "HQJPEG:8"},
       [](const Conversion& c) { EXPECT_EQ(c.header.hqJpegQuality, 100u); }},
      {{"HYPERLINKTARGET:4"},
       [](const Conversion& c) { EXPECT_EQ(c.header.hyperlinkTarget, "_blank"); }},
      {{"HYPERLINKTARGET:3"},
       [](const Conversion& c) { EXPECT_EQ(c.header.hyperlinkTarget, "_top"); }},
      {{"BACKGROUNDMONOCHROME:1"},
       [](const Conversion& c) { EXPECT_EQ(c.header.backgroundTransparent, 1u); }},
      {{"LANGUAGE:0"},
       [](const Conversion&) {
         EXPECT_EQ(Settings().LANGUAGE, 0);
         EXPECT_EQ(std::string(Settings().DefaultFontName),
                   platform::codepage::Ansi("ＭＳ Ｐゴシック"));
       }},
      {{"LANGUAGE:1", "ALTFONT:" + longFont},
       [](const Conversion&) { EXPECT_EQ(std::strlen(Settings().DefaultFontName), 79u); }},
      {{"FLASHVERSION:1", "ASVERSION:0", "ASOPTION:1", "QOVVERSION:2.10"},
       [](const Conversion&) {
         EXPECT_EQ(Settings().SwfVersion, 9);
         EXPECT_EQ(Settings().ScriptMode, 1);
         EXPECT_EQ(Settings().AsOption, 1);
         EXPECT_EQ(Settings().QOVVERSION, "2.10");
       }},
      {{"SILENTMODE:2", "SLIDECOUNT:70000"},
       [](const Conversion& c) {
         EXPECT_EQ(c.header.slideCount, 70000u);
         EXPECT_EQ(Settings().SLIDECOUNT, 70000 & 0xFFFF);
       }},
  };
  for (const auto& test : cases) {
    auto c = NewConversion(root / "out.swf");
    Feed(*c, test.lines);
    SCOPED_TRACE(test.lines.empty() ? std::string("defaults") : test.lines.front());
    test.check(*c);
    EXPECT_FALSE(c->Stopped());
  }
}

TEST_F(HeaderKeys, AltFontIsCutOnACharacterBoundary) {
  // 39 double-byte characters and one more: the 79-byte cut falls inside the 40th.
  std::string face;
  for (int i = 0; i < 40; ++i) face += "ア";
  auto c = NewConversion(root / "out.swf");
  Feed(*c, {"ALTFONT:" + face});
  EXPECT_EQ(std::strlen(Settings().DefaultFontName), 78u);
}

TEST_F(HeaderKeys, TempDirChoosesTheMovieByTheOutputsLastThreeCharacters) {
  const struct {
    std::string output;
    OutputChoice choice;
    std::string movie;
  } cases[] = {
      {root / "out.swf", OutputChoice::Movie, root / "out.swf"},
      {root / "out.avi", OutputChoice::Video, root.work() + "convert.swf"},
      {root / "out.xtl", OutputChoice::Video, root.work() + "convert.swf"},
      {root / "out.AVI", OutputChoice::Unknown, ""},
      {root / "out.mov", OutputChoice::Unknown, ""},
  };
  for (const auto& t : cases) {
    auto c = NewConversion(t.output);
    Feed(*c, {"TEMPDIR:" + root.work()});
    EXPECT_EQ(c->header.outputChoice, t.choice) << t.output;
    EXPECT_EQ(c->header.moviePath, t.movie) << t.output;
  }
  // The fixed work files are listed for deletion; the export's files folder is read.
  for (const char* name : {"anim.txt", "anim4.txt", "convert.ppt", "convert.pptx", "convert.zip"}) {
    EXPECT_EQ(IsTempFileUnlisted(root.work() + name, root.work()), 0) << name;
  }
}

TEST_F(HeaderKeys, SlideSelection) {
  const struct {
    std::string selection;
    bool main, slide3, slide4, slide5;
    bool convertListed, subListed;
  } cases[] = {
      {"00030005", false, true, false, true, true, true},
      {"0000", true, false, false, false, false, true},
      {"", true, true, true, true, false, false},
  };
  for (const auto& t : cases) {
    auto c = NewConversion(root / "out.swf");
    Feed(*c, {"TEMPDIR:" + root.work(), "SLIDENUMSTR:" + t.selection});
    const std::string& s = c->header.slideSelection;
    EXPECT_EQ(IsMainMovieSelected(s) != 0, t.main) << t.selection;
    EXPECT_EQ(IsSlideSelected(3, s) != 0, t.slide3) << t.selection;
    EXPECT_EQ(IsSlideSelected(4, s) != 0, t.slide4) << t.selection;
    EXPECT_EQ(IsSlideSelected(5, s) != 0, t.slide5) << t.selection;
    EXPECT_EQ(IsTempFileUnlisted(root.work() + "convert.swf", root.work()) == 0, t.convertListed);
    EXPECT_EQ(IsTempFileUnlisted(root.work() + "convertsub.swf", root.work()) == 0, t.subListed);
  }
}

TEST_F(HeaderKeys, DivisionOpensTheMainMovieWhereTheSelectionSaysAgain) {
  auto c = NewConversion(root / "out.swf");
  Feed(*c, {"TEMPDIR:" + root.work(), "SIZEWIDTH:800", "SIZEHEIGHT:600", "SLIDECOUNT:0",
            "SLIDENUMSTR:0002", "DIVISION:1"});
  EXPECT_EQ(c->header.division, 1u);
  EXPECT_EQ(c->movies.main.path, root.work() + "convert.swf");
  EXPECT_TRUE(c->movies.main.pair.MovieOpen());
  Feed(*c, {"SLIDENUMSTR:0000", "DIVISION:7"});  // read twice: opened again; 7 keeps the kind
  EXPECT_EQ(c->header.division, 1u);
  EXPECT_EQ(c->movies.main.path, root / "out.swf");
  EXPECT_EQ(FinishConversion(*c), 0);
  // The header, then the two closing frames: "END" + ShowFrame, Stop + ShowFrame, End.
  EXPECT_EQ(ReadAll(root / "out.swf").size(), 22u + 16);
}

TEST_F(HeaderKeys, DivisionWithoutAMoviePathOpensNothing) {
  auto c = NewConversion(root / "out.mov");
  Feed(*c, {"TEMPDIR:" + root.work(), "DIVISION:0"});
  EXPECT_FALSE(c->movies.main.pair.MovieOpen());
  EXPECT_FALSE(c->Stopped());
}

TEST_F(HeaderKeys, As3SectionsOnlyInScriptMode3) {
  const struct {
    std::vector<std::string> lines;
    uint8_t mode;
  } cases[] = {
      {{"FLASHVERSION:0", "ASVERSION:1"}, 1},
      {{"FLASHVERSION:1", "ASVERSION:1"}, 3},
      {{"AVI:1", "FLASHVERSION:1", "ASVERSION:1"}, 1},
  };
  for (const auto& t : cases) {
    Root r;
    auto c = NewConversion(r / "out.swf");
    std::vector<std::string> lines = {"TEMPDIR:" + r.work()};
    lines.insert(lines.end(), t.lines.begin(), t.lines.end());
    lines.push_back("DIVISION:0");
    Feed(*c, lines);
    SCOPED_TRACE(t.lines.front());
    EXPECT_EQ(Settings().ScriptMode, t.mode);
    const bool as3 = t.mode == 3;
    for (const char* section :
         {"OTHERCLASS", "PACKAGE", "CLASS", "VAR", "FUNCTION", "LOADCOMPLETE", "BEFOREANIM"}) {
      EXPECT_EQ(Exists(r.work() + section + ".AS"), as3) << section;
    }
    EXPECT_EQ(Exists(r.work() + "SYMBOL.AS"), as3);
    EXPECT_EQ(Exists(r.work() + "FRAME1.DAT"), as3);
    if (as3) {
      EXPECT_NE(ReadAll(r.work() + "FUNCTION.AS").find("public function jumpLabel(lbl:String)"),
                std::string::npos);
      // The document class is the list's one entry (id 0).
      const std::string symbols = ReadAll(r.work() + "SYMBOL.AS");
      EXPECT_EQ(symbols.substr(0, 2), std::string(2, '\0'));
      EXPECT_EQ(symbols.find('\0', 2), symbols.size() - 1) << symbols;
      // The AS3 splice point follows the header and the FileAttributes tag.
      EXPECT_EQ(c->header.as3SplicePoint, 22 + 6);
    } else {
      EXPECT_EQ(c->header.as3SplicePoint, -1);
    }
    FinishConversion(*c);
  }
}

TEST_F(HeaderKeys, Html5SetUpUnlessVideoWasReadFirst) {
  entry_test::WriteAll(root / "install/vantrelwum.min.js", "js");
  entry_test::WriteAll(root / "install/media.css", "css");
  const std::string install = "INSTALLDIR:" + (root / "install/");
  {
    auto c = NewConversion(root / "out.swf");
    Feed(*c, {install, "TEMPDIR:" + root.work(), "HTML5:1"});
    EXPECT_EQ(Settings().HTML5, 1);
    EXPECT_EQ(Settings().DisplayListEnabled, 1);
    EXPECT_EQ(Settings().Html5FilesFolder, root / "out.html5.files/");
    EXPECT_EQ(ReadAll(root / "out.html5.files/vantrelwum.min.js"), "js");
    EXPECT_EQ(ReadAll(root / "out.html5.files/media.css"), "css");
    EXPECT_EQ(IsTempFileUnlisted(root.work() + "silent.wav", root.work()), 0);
    Feed(*c, {"HTML5:0"});
    EXPECT_EQ(Settings().DisplayListEnabled, 0);
  }
  {
    auto c = NewConversion(root / "other.swf");
    Feed(*c, {install, "AVI:1", "HTML5:1"});
    EXPECT_EQ(Settings().HTML5, 0);
    EXPECT_EQ(Settings().DisplayListEnabled, 0);
    EXPECT_FALSE(Exists(root / "other.html5.files"));
  }
}

TEST_F(HeaderKeys, ActionObjectFile) {
  // A valid file: signature, one record of 2 action bytes, the zero length that ends the list.
  const std::string aso = std::string("ASO\x01", 4) +
                          std::string("\x02\0\0\0\xff\xff\0\0\0\0\0\0", 12) +
                          std::string("\x07\0", 2) + std::string(12, '\0');
  entry_test::WriteAll(root / "user.aso", aso);
  entry_test::WriteAll(root / "bad.aso", "not an action file");
  const struct {
    std::vector<std::string> lines;
    std::string name;
    int32_t count;
  } cases[] = {
      {{"ASOFILENAME:" + (root / "user.aso")}, root / "user.aso", 1},
      {{"ASOFILENAME:" + (root / "bad.aso")}, "", 0},
      {{"ASOFILENAME:" + (root / "missing.aso")}, "", 0},
      {{"ASOFILENAME:" + (root / "user.abc")}, "", 0},
      {{"FLASHVERSION:1", "ASVERSION:1", "ASOFILENAME:" + (root / "user.ABC")},
       root / "user.ABC",
       0},
  };
  for (const auto& t : cases) {
    auto c = NewConversion(root / "out.swf");
    Feed(*c, t.lines);
    EXPECT_EQ(c->header.asoFileName, t.name) << t.lines.back();
    EXPECT_EQ(c->header.asoCount, t.count) << t.lines.back();
    EXPECT_EQ(c->header.asoFile.IsOpen(), t.count > 0) << t.lines.back();
  }
}

TEST_F(HeaderKeys, ExtraConvCreatesTheListings) {
  const struct {
    std::vector<std::string> lines;
    const char* created;
    bool shapes;
  } cases[] = {
      {{"EXTRACONV:1"}, "out.csv", false},
      {{"EXTRACONV:2"}, "out.lst", false},
      {{"ITEMINFO:1", "EXTRACONV:2"}, "out.lst", true},
      {{"EXTRACONV:3"}, nullptr, false},
  };
  for (const auto& t : cases) {
    Root r;
    auto c = NewConversion(r / "out.swf");
    Feed(*c, t.lines);
    if (t.created != nullptr) {
      EXPECT_TRUE(Exists(r / t.created)) << t.created;
    }
    EXPECT_EQ(c->header.listing.IsOpen(), t.created != nullptr);
    EXPECT_EQ(Exists(r / "out.shapes"), t.shapes);
  }
}

TEST_F(HeaderKeys, PptVersionUnpacksAndBindsOnlyWhenGiven) {
  entry_test::WriteAll(root.work() + "convert.pptx", "PK not really a package");
  auto without = NewConversion(root / "out.swf");
  Feed(*without, {"TEMPDIR:" + root.work(), "ORIGINALFILENAME:deck.pptx"});
  EXPECT_EQ(without->header.pptVersion, 0u);
  EXPECT_EQ(CheckRequiredHeaderKeys(*without), 1);  // SIZEWIDTH and the rest are missing
  EXPECT_EQ(without->header.filesFolder2, without->header.filesFolder1);
  EXPECT_FALSE(Exists(root.work() + "convert.zip"));

  auto with = NewConversion(root / "out.swf");
  Feed(*with, {"TEMPDIR:" + root.work(), "ORIGINALFILENAME:deck.pptx", "PPTVERSION:120"});
  EXPECT_EQ(with->header.pptVersion, 120u);
  EXPECT_TRUE(Exists(root.work() + "convert.zip"));  // the package copy that is unpacked
  EXPECT_FALSE(with->Stopped());
}

TEST_F(HeaderKeys, OptionalLibraryLackingAnEntryEndsTheConversionAndClosesTheMovie) {
  auto c = NewConversion(root / "out.swf");
  c->optionalDlls.glyphmap = "z";  // loads, but has no GetGlyphIndicesX
  PictureDlls().glyphmap.Free();   // the real one an earlier test bound would be reused
  Feed(*c, {"TEMPDIR:" + root.work(), "DIVISION:0", "PPTVERSION:90", "SIZEWIDTH:800"});
  PictureDlls().glyphmap.Free();
  EXPECT_TRUE(c->endNow);
  EXPECT_FALSE(c->header.widthGiven);  // nothing after the key is read
  EXPECT_EQ(FinishConversion(*c), 1);
  EXPECT_FALSE(c->movies.main.pair.MovieOpen());
}

TEST_F(HeaderKeys, OnlyPathsInsideTheWorkFolderAreListed) {
  auto c = NewConversion(root / "out.swf");
  Feed(*c, {"TEMPDIR:" + root.work()});
  RegisterWorkFile(*c, root / "outside.txt");
  RegisterWorkFile(*c, root.work() + "../outside.txt");
  RegisterWorkFile(*c, root.work() + "inside.txt");
  EXPECT_EQ(IsTempFileUnlisted(root / "outside.txt", root.work()), 1);
  EXPECT_EQ(IsTempFileUnlisted(root.work() + "../outside.txt", root.work()), 1);
  EXPECT_EQ(IsTempFileUnlisted(root.work() + "inside.txt", root.work()), 0);
}

}  // namespace
}  // namespace driver
