/*
 * Checks how a presentation package is unpacked and how media and timing are read from its XML
 * parts. Archives are built with WriteZip, many of them from kSlide and Rels through
 * PackageEntries, and unpacked into a WorkFolder. The Unzip and Unpack tests look at what lands on
 * disk, and XmlText covers the string helpers. The PackageReaders tests go from a shape or sound
 * name in the slide part to a relationship id and on to its target. Unpacking has to come first,
 * as the paths they expect lie in the zipdata folder.
 */
#include "engine/input/package.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/effectinterval.h"
#include "engine/input/exportpages.h"
#include "work_folder.h"

namespace {

using namespace driver;
using readers_test::Exists;
using readers_test::ReadAll;
using readers_test::WorkFolder;
using readers_test::WriteAll;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes a zip archive with minizip's writer; a name ending in '/' is a folder entry.
void WriteZip(const std::string& path, const Entries& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  // ASSERT macros need a function returning void, and a failure here leaves only this helper: the
  // calling test goes on.
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, data] : entries) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    if (!data.empty()) {
      ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Relative paths of every file and folder below root, sorted.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // A link to a folder is listed without a slash and not entered, as the iterator does not
    // follow directory links by default.
    names.push_back(entry.path().lexically_relative(root).string() +
                    (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Shape 4 uses rId3 and rId30, one id being the start of the other. Shape 9 has a:snd before
// a:wavAudioFile and shape 10 the reverse, shape 7 has no sound, and the picture of shape 11 lies
// outside. In the timing, ids 5, 31, 33 and 34 are the effects of the main sequences, while id 23
// belongs to an interactive one. Searches run forward, so the order of the shapes is part of the
// expected results.
const char kSlide[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>
<p:pic><p:nvPicPr><p:cNvPr id="4" name="Picture 3" descr="IMG00000004"/><p:cNvPicPr/><p:nvPr><a:audioFile r:link="rId3"/></p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed="rId30"/></p:blipFill></p:pic>
<p:pic><p:nvPicPr><p:cNvPr id="5" name="ムービー 1"/><p:cNvPicPr/><p:nvPr><a:videoFile r:link="rId4"/></p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed="rId3"/></p:blipFill></p:pic>
<p:sp><p:nvSpPr><p:cNvPr id="7" name="Text 6" descr="IMG00000007"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr></p:sp>
<p:pic><p:nvPicPr><p:cNvPr id="9" name="A&amp;B"><a:hlinkClick r:id="" action="ppaction://noaction"><a:snd r:embed="rId6" name="click.wav"/></a:hlinkClick></p:cNvPr><p:nvPr><a:wavAudioFile r:embed="rId3"/></p:nvPr></p:nvPicPr></p:pic>
<p:pic><p:nvPicPr><p:cNvPr id="10" name="Sound 9"/><p:nvPr><a:wavAudioFile r:embed="rId3" name="x"/></p:nvPr></p:nvPicPr><a:snd r:embed="rId6"/></p:pic>
<p:pic><p:nvPicPr><p:cNvPr id="11" name="Outside"/></p:nvPicPr><p:blipFill><a:blip r:embed="rId9"/></p:blipFill></p:pic>
</p:spTree></p:cSld>
<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst>
<p:seq concurrent="1" nextAc="seek"><p:cTn id="2" dur="indefinite" nodeType="mainSeq"><p:childTnLst><p:par><p:cTn id="3" fill="hold"><p:childTnLst>
<p:par><p:cTn id="5" presetID="2" presetClass="entr" fill="hold" nodeType="clickEffect"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:iterate type="lt"><p:tmPct val="10000"/></p:iterate><p:childTnLst><p:set><p:cBhvr><p:cTn id="6" dur="1" fill="hold"/></p:cBhvr></p:set></p:childTnLst></p:cTn></p:par>
</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:seq>
<p:seq concurrent="1" nextAc="seek"><p:cTn id="20" restart="whenNotActive" fill="hold" nodeType="interactiveSeq"><p:childTnLst><p:par><p:cTn id="21" fill="hold"><p:childTnLst>
<p:par><p:cTn id="23" presetID="1" presetClass="entr" fill="hold" nodeType="clickEffect"><p:iterate type="lt"><p:tmAbs val="999"/></p:iterate></p:cTn></p:par>
</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:seq>
<p:seq concurrent="1" nextAc="seek"><p:cTn id="30" nodeType="mainSeq"><p:childTnLst>
<p:par><p:cTn id="31" presetID="10" presetClass="entr" nodeType="clickEffect"><p:iterate type="wd"><p:tmAbs val="250"/></p:iterate><p:childTnLst><p:audio><p:cMediaNode><p:cTn id="32"/><p:tgtEl><p:sndTgt r:embed="rId6" name="click.wav"/></p:tgtEl></p:cMediaNode></p:audio></p:childTnLst></p:cTn></p:par>
<p:par><p:cTn id="33" presetID="22" presetClass="entr" nodeType="clickEffect"><p:stCondLst><p:cond delay="0"/></p:stCondLst></p:cTn></p:par>
<p:par><p:cTn id="34" presetID="22" nodeType="afterEffect"><p:tgtEl><p:sndTgt r:embed="rId3" name="Applause"/></p:tgtEl></p:cTn></p:par>
</p:childTnLst></p:cTn></p:seq>
</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing></p:sld>
)";

// With rId30 listed first, a search for rId3 by its start alone would stop at the image; with the
// audio first it would go unnoticed. The rId4 element breaks across two lines and has TargetMode
// before Target, so a reader must join lines and not take the one attribute for the other.
std::string Rels(bool rId30First) {
  const std::string image =
      "<Relationship Id=\"rId30\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/image\" Target=\"../media/image1.png\"/>\r\n";
  const std::string audio =
      "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/audio\" Target=\"../media/media2.wav\"/>\r\n";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\r\n" +
         (rId30First ? image + audio : audio + image) +
         "<Relationship Id=\"rId4\" Type=\"video\" TargetMode=\"External\"\r\n"
         "  Target=\"../media/movie1.mp4\"/>\r\n"
         "<Relationship Id=\"rId6\" Type=\"audio\" Target=\"../media/click.wav\"/>\r\n"
         "<Relationship Id=\"rId9\" Type=\"image\" Target=\"..\\..\\..\\outside.png\"/>\r\n"
         "</Relationships>\r\n";
}

// An archive may leave out its folder entries; both forms have to unpack to the same tree.
Entries PackageEntries(bool withFolders) {
  Entries entries = {{"[Content_Types].xml", "<Types/>"}};
  if (withFolders) {
    entries.insert(
        entries.end(),
        {{"ppt/", ""}, {"ppt/slides/", ""}, {"ppt/slides/_rels/", ""}, {"ppt/media/", ""}});
  }
  // click.wav and movie1.mp4 are named in the relationships but not packed, yet their paths are
  // expected later: the readers return a path without requiring the file to exist.
  entries.insert(entries.end(), {{"ppt/slides/slide1.xml", kSlide},
                                 {"ppt/slides/_rels/slide1.xml.rels", Rels(true)},
                                 {"ppt/slides/slide2.xml", kSlide},
                                 {"ppt/slides/_rels/slide2.xml.rels", Rels(false)},
                                 {"ppt/media/image1.png", "\x89PNG"},
                                 {"ppt/media/media2.wav", "RIFF"}});
  return entries;
}

TEST(Unzip, EntriesUnpackBelowTheDestination) {
  WorkFolder work;
  WriteZip(work / "a.zip", PackageEntries(true));
  WriteZip(work / "b.zip", PackageEntries(false));
  ASSERT_TRUE(UnzipAllEntries(work / "a.zip", work / "A/"));
  ASSERT_TRUE(UnzipAllEntries(work / "b.zip", work / "B/"));
  EXPECT_EQ(ReadAll(work / "A/ppt/media/image1.png"), "\x89PNG");
  EXPECT_EQ(ReadAll(work / "A/ppt/slides/slide1.xml"), kSlide);
  EXPECT_EQ(Tree(work / "A"), Tree(work / "B"));
  EXPECT_FALSE(UnzipAllEntries(work / "missing.zip", work / "C/"));
  EXPECT_FALSE(Exists(work / "C"));

  WriteZip(work / "c.zip", {{"ppt/slides/", ""}});
  ASSERT_TRUE(UnzipAllEntries(work / "c.zip", work / "D/"));
  EXPECT_EQ(Tree(work / "D"), (std::vector<std::string>{"ppt/", "ppt/slides/"}));
}

TEST(Unzip, NothingIsWrittenOutsideTheDestination) {
  WorkFolder work;
  const std::string probe = "/qov_rdr_abs_probe";
  // A leftover from elsewhere would make the check at the end meaningless, so the test stops here
  // if the probe exists.
  ASSERT_FALSE(Exists(probe));
  std::filesystem::create_directories(work / "zipdata");
  // The link stands inside the destination and points to the root folder; writing link/evil
  // through it would leave the destination without any ".." in the name.
  std::filesystem::create_directory_symlink(work.root(), work / "zipdata/link");
  WriteZip(work / "evil.zip", {{"../x", "1"},
                               {probe, "2"},
                               {"..\\y", "3"},
                               {"C:z", "4"},
                               {"c:\\z2", "4"},
                               {"ppt/../../w", "5"},
                               {"ppt\\..\\..\\v", "6"},
                               {"\\u", "7"},
                               {"link/evil", "8"},
                               {"ppt/../fine.txt", "ok"}});
  // Skipped entries are no failure: the call still returns true.
  ASSERT_TRUE(UnzipAllEntries(work / "evil.zip", work / "zipdata/"));
  for (const char* name : {"x", "y", "z", "w", "v", "u", "evil", "C:z", "c:\\z2"}) {
    EXPECT_FALSE(Exists(work.root() + "/" + name)) << name;
    EXPECT_FALSE(Exists(work / name)) << name;
  }
  EXPECT_FALSE(Exists(probe));
  // ppt/../fine.txt would end up inside the destination but is skipped as well, since a ".."
  // component rules a name out wherever it leads.
  EXPECT_EQ(Tree(work / "zipdata"), (std::vector<std::string>{"link"}));
}

TEST(Unzip, TheSizeLimitHolds) {
  WorkFolder work;
  WriteZip(work / "big.zip",
           {{"a.bin", std::string(3000, 'a')}, {"b.bin", std::string(50000, 'b')}, {"c.bin", "c"}});
  // The 3000 bytes of a.bin stay under this limit, the 50000 of b.bin do not. Reaching the limit
  // still returns true.
  SetUnpackLimit(10000);
  EXPECT_TRUE(UnzipAllEntries(work / "big.zip", work / "out/"));
  // The limit outlives the call: left at 10000 it would cut off b.bin again in the next unpacking
  // and reach into other tests. The check above is an EXPECT, so this line runs even when that
  // check fails.
  SetUnpackLimit(kDefaultUnpackLimit);
  EXPECT_EQ(ReadAll(work / "out/a.bin"), std::string(3000, 'a'));
  EXPECT_FALSE(Exists(work / "out/b.bin"));  // the entry that passed the limit is removed
  EXPECT_FALSE(Exists(work / "out/c.bin"));  // and the unpacking stops there
  EXPECT_TRUE(UnzipAllEntries(work / "big.zip", work / "all/"));
  EXPECT_EQ(std::filesystem::file_size(work / "all/b.bin"), 50000u);
}

TEST(Unpack, CopiesThePackageAndUnpacksIt) {
  WorkFolder work;
  WriteZip(work / "convert.pptx", PackageEntries(false));
  WriteAll(work.root() + "/outside.zip", "keep");
  // convert.zip already exists as a link to a file outside the work folder. Copying onto it would
  // overwrite that file, so the link itself has to be replaced, and outside.zip must still read
  // keep.
  std::filesystem::create_symlink(work.root() + "/outside.zip", work / "convert.zip");
  UnpackPresentationPackage(work.folder());
  EXPECT_EQ(ReadAll(work.root() + "/outside.zip"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(work / "convert.zip"));
  EXPECT_EQ(ReadAll(work / "convert.zip"), ReadAll(work / "convert.pptx"));
  EXPECT_EQ(ReadAll(work / "zipdata/ppt/media/media2.wav"), "RIFF");

  // Without a convert.pptx nothing is created, not even an empty zipdata.
  WorkFolder empty;
  UnpackPresentationPackage(empty.folder());
  EXPECT_FALSE(Exists(empty / "zipdata"));
  EXPECT_FALSE(Exists(empty / "convert.zip"));
}

TEST(XmlText, ElementsAndAttributes) {
  const std::string text = "<p:sndTgt r:embed=\"rId6\" name=\"click.wav\"/><a>x</a>";
  size_t position = 0;
  // position is both input and output: after a hit it stands just behind the element's closing
  // bracket, ready for the next search; without a hit it stays where it was.
  std::string attributes = NextElementAttributes(text, "p:sndTgt", position);
  EXPECT_EQ(attributes, " r:embed=\"rId6\" name=\"click.wav\"/");
  EXPECT_EQ(position, text.find("<a>"));
  EXPECT_EQ(GetAttributeValue(attributes, "r:embed"), "rId6");
  EXPECT_EQ(GetAttributeValue(attributes, "descr"), "");
  EXPECT_EQ(NextElementAttributes(text, "p:sndTgt", position), "");
  EXPECT_EQ(position, text.find("<a>"));
  EXPECT_EQ(TextUpToNextElement(text, "a", 0), "<p:sndTgt r:embed=\"rId6\" name=\"click.wav\"/>");
  EXPECT_EQ(TextUpToNextElement(text, "b", position), "<a>x</a>");
  EXPECT_EQ(ContainsText(text, "name=\"click"), 1);
  EXPECT_EQ(ContainsText(text, "Name="), 0);

  // The name is a prefix test: Relationship also finds the root element Relationships.
  position = 0;
  EXPECT_EQ(NextElementAttributes(Rels(true), "Relationship", position),
            "s xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"");
  position = 0;
  EXPECT_EQ(NextElementAttributes("<a b=\"1\"", "a", position), "");
  EXPECT_EQ(position, 0u);
}

// Gives each test its own unpacked package, since GoogleTest creates the fixture anew per test.
// media_ is the common start of the expected paths and ends in a slash.
class PackageReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteZip(work_ / "convert.pptx", PackageEntries(false));
    UnpackPresentationPackage(work_.folder());
    media_ = work_.folder() + "zipdata/ppt/media/";
  }
  WorkFolder work_;
  std::string media_;
};

TEST_F(PackageReaders, RelationshipIdsAreToldApart) {
  const std::string w = work_.folder();
  // Slide 1 lists rId30 before rId3 and slide 2 after it, so matching an id by its start alone
  // fails on at least one of them.
  for (int slide : {1, 2}) {
    // Parsed form (pictures, animation sounds).
    EXPECT_EQ(ReadPackagePictureFile(w, slide, 4), media_ + "image1.png") << slide;
    EXPECT_EQ(ReadPackagePictureFile(w, slide, 5), media_ + "media2.wav") << slide;
    EXPECT_EQ(ReadPackageAnimationSound(w, slide, "Applause"), media_ + "media2.wav") << slide;
    // Line form (shape sounds and videos).
    EXPECT_EQ(ReadPackageShapeAudio(w, slide, 4, PackageShapeKey::Marker), media_ + "media2.wav");
    // Shape 4 has both the marker IMG00000004 and the id 4, so either key has to lead to the same
    // sound.
    EXPECT_EQ(ReadPackageShapeAudio(w, slide, 4, PackageShapeKey::Id), media_ + "media2.wav");
  }
}

TEST_F(PackageReaders, MediaOfShapes) {
  const std::string w = work_.folder();
  EXPECT_EQ(ReadPackageVideoFile(w, 1, "\x83\x80\x81\x5b\x83\x72\x81\x5b 1"),
            media_ + "movie1.mp4");
  // The video search runs on past the shape's own element, as the sound search does.
  EXPECT_EQ(ReadPackageVideoFile(w, 1, "Picture 3"), media_ + "movie1.mp4");
  // The only video belongs to shape 5, ahead of Sound 9, and the search does not go back.
  EXPECT_EQ(ReadPackageVideoFile(w, 1, "Sound 9"), "");
  EXPECT_EQ(ReadPackageVideoFile(w, 3, "Picture 3"), "");
  // No sound of its own: the next shape's sound in the part.
  EXPECT_EQ(ReadPackageShapeAudio(w, 1, 7, PackageShapeKey::Marker), media_ + "click.wav");
  // The first of <a:snd and <a:wavAudioFile after the shape's properties.
  EXPECT_EQ(ReadPackageShapeAudio(w, 1, 9, PackageShapeKey::Id), media_ + "click.wav");
  EXPECT_EQ(ReadPackageShapeAudio(w, 1, 10, PackageShapeKey::Id), media_ + "media2.wav");
  EXPECT_EQ(ReadPackageShapeAudio(w, 1, 11, PackageShapeKey::Id), "");
  EXPECT_EQ(ReadPackageAnimationSound(w, 1, "click.wav"), media_ + "click.wav");
  EXPECT_EQ(ReadPackageAnimationSound(w, 1, "other.wav"), "");
  // Names are compared as written: an entity is not decoded.
  EXPECT_EQ(ReadPackageVideoFile(w, 1, "A&B"), "");
  // A target whose file name climbs out with backslashes is not found.
  EXPECT_EQ(ReadPackagePictureFile(w, 1, 11), "");
}

TEST_F(PackageReaders, ReachedThroughTheWebExportReaders) {
  const std::string w = work_.folder();
  int32_t keyFound = 0;
  uint32_t key = 0;
  // The version chooses the source: the calls with 140 and 150 are answered from the package,
  // while 120 finds nothing, as this work folder has no exported pages.
  EXPECT_EQ(ReadPictureSourceFile(w, "convert.files", 1, 4, keyFound, key, 150),
            media_ + "image1.png");
  EXPECT_EQ(keyFound, 0);
  EXPECT_EQ(ReadAnimationSoundFile(w, "convert.files", 1, 1, "click.wav", 150),
            media_ + "click.wav");
  EXPECT_EQ(FindLinkSoundFile(w, "convert.files", 1, "x", 1, 4, 140), media_ + "media2.wav");
  EXPECT_EQ(FindLinkSoundFile(w, "convert.files", 1, "x", 1, 4, 120), "");
}

TEST_F(PackageReaders, EffectIntervalFromTheTimingNodes) {
  const std::string w = work_.folder();
  auto interval = [&](const char* effect, int32_t animation, double effective, double stated) {
    return ReadEffectIterateInterval(w, "convert.files", 1, 1, 4, 1, effect, effective, stated, 150,
                                     1, animation);
  };
  // The tmPct value 10000 is 10 percent, in thousandths. It is scaled by stated over effective, so
  // 2 / 1 gives 20; an effective duration of 0 leaves it unscaled.
  EXPECT_DOUBLE_EQ(interval("Wipe", 1, 3, 3), 10.0);
  EXPECT_DOUBLE_EQ(interval("Wipe", 1, 1, 2), 20.0);
  EXPECT_DOUBLE_EQ(interval("Wipe", 1, 0, 2), 10.0);
  // The interactive sequence's effect (999 ms) is not counted.
  EXPECT_DOUBLE_EQ(interval("Wipe", 2, 3, 3), -0.25);
  // Effect 3 has no iterate element, which gives 0 for Wipe and -0.5 for ChangeFont. Number 9 is
  // past the last effect and also gives 0. The -0.25 above is the 250 ms of id 31, negated and in
  // seconds.
  EXPECT_DOUBLE_EQ(interval("Wipe", 3, 3, 3), 0.0);
  EXPECT_DOUBLE_EQ(interval("ChangeFont", 3, 3, 3), -0.5);
  EXPECT_DOUBLE_EQ(interval("Wipe", 9, 3, 3), 0.0);
  EXPECT_DOUBLE_EQ(ReadEffectIterateInterval(w, "x", 1, 5, 4, 1, "Appear", 1, 1, 150, 1, 1), -0.5);
}

}  // namespace
