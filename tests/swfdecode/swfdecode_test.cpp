// The test decoder against movies assembled by hand from the public file format: it must read
// good bytes field by field and refuse bytes whose lengths or structures do not hold.
#include "tests/support/swfdecode.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/swfparser.h"

namespace {

using swftest::Bytes;

Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Str(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

Bytes U16(unsigned v) { return B({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF)}); }

Bytes U32(uint32_t v) { return Cat({U16(v & 0xFFFF), U16(v >> 16)}); }

// MSB-first bit fields, padded with zeros to a whole byte.
class Bits {
 public:
  Bits& u(int n, uint32_t v) {
    for (int i = n - 1; i >= 0; --i) {
      if (bit_ == 0) bytes_.push_back(0);
      if (v >> i & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> bit_);
      bit_ = (bit_ + 1) % 8;
    }
    return *this;
  }
  Bits& s(int n, int32_t v) { return u(n, static_cast<uint32_t>(v) & ((1ull << n) - 1)); }
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  int bit_ = 0;
};

// Short header below 63 bytes, the long form from there.
Bytes TagBytes(unsigned code, const Bytes& body) {
  if (body.size() < 63) return Cat({U16(code << 6 | static_cast<unsigned>(body.size())), body});
  return Cat({U16(code << 6 | 63), U32(static_cast<uint32_t>(body.size())), body});
}

// 550 x 400 px stage, 12 fps.
const Bytes kStage = B({0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00});

Bytes MovieBytes(const Bytes& tags, unsigned frames = 1, int version = 10) {
  Bytes body = Cat({kStage, B({0x00, 0x0C}), U16(frames), tags});
  return Cat({B({'F', 'W', 'S', version}), U32(static_cast<uint32_t>(body.size() + 8)), body});
}

Bytes Compressed(const Bytes& fws) {
  uLongf size = compressBound(fws.size() - 8);
  Bytes z(size);
  EXPECT_EQ(compress(z.data(), &size, fws.data() + 8, fws.size() - 8), Z_OK);
  z.resize(size);
  return Cat({B({'C', 'W', 'S', fws[3], fws[4], fws[5], fws[6], fws[7]}), z});
}

Bytes Deflated(const Bytes& raw) {
  uLongf size = compressBound(raw.size());
  Bytes z(size);
  EXPECT_EQ(compress(z.data(), &size, raw.data(), raw.size()), Z_OK);
  z.resize(size);
  return z;
}

swftest::Tag MakeTag(unsigned code, const Bytes& body) {
  swftest::Tag t;
  t.code = static_cast<uint16_t>(code);
  t.length = static_cast<uint32_t>(body.size());
  t.body = body;
  return t;
}

const Bytes kShowEnd = B({0x40, 0x00, 0x00, 0x00});

TEST(SwfDecode, MinimalMovieInBothForms) {
  // SetBackgroundColor white, ShowFrame, End: the smallest complete movie.
  const Bytes fws =
      B({'F',  'W',  'S',  0x0A, 0x1E, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F,
         0xA0, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x43, 0x02, 0xFF, 0xFF, 0xFF, 0x40, 0x00, 0x00, 0x00});
  for (const Bytes& file : {fws, Compressed(fws)}) {
    auto m = swftest::ParseMovie(file);
    ASSERT_TRUE(m.ok()) << m.error;
    EXPECT_EQ(m.value.header.signature, file == fws ? "FWS" : "CWS");
    EXPECT_EQ(m.value.header.version, 10);
    EXPECT_EQ(m.value.header.fileLength, 30u);
    EXPECT_EQ(m.value.header.frame.xMax, 11000);
    EXPECT_EQ(m.value.header.frame.yMax, 8000);
    EXPECT_EQ(m.value.header.frameRate, 12 * 256);
    EXPECT_EQ(m.value.header.frameCount, 1);
    EXPECT_EQ(m.value.header.size, 21u);
    // The uncompressed bytes keep the file's own signature.
    EXPECT_TRUE(
        std::equal(fws.begin() + 3, fws.end(), m.value.data.begin() + 3, m.value.data.end()));
    ASSERT_EQ(m.value.tags.size(), 3u);
    const auto& bg = m.value.tags[0];
    EXPECT_EQ(bg.code, swftest::kTagSetBackgroundColor);
    EXPECT_EQ(bg.length, 3u);
    EXPECT_EQ(bg.headerSize, 2);
    EXPECT_EQ(bg.offset, 21u);
    EXPECT_EQ(m.value.tags[1].offset, 26u);
    EXPECT_EQ(m.value.tags[2].code, swftest::kTagEnd);
    auto color = swftest::DecodeSetBackgroundColor(bg);
    ASSERT_TRUE(color.ok()) << color.error;
    EXPECT_EQ(color.value, (swftest::Rgba{255, 255, 255, 255}));
    EXPECT_EQ(swftest::CheckMovie(m.value), "");
  }
}

TEST(SwfDecode, LongTagHeaderKeepsItsForm) {
  Bytes label = Cat({U16(43 << 6 | 63), U32(2), Str("a")});
  auto m = swftest::ParseMovie(MovieBytes(Cat({label, kShowEnd})));
  ASSERT_TRUE(m.ok()) << m.error;
  EXPECT_EQ(m.value.tags[0].headerSize, 6);
  EXPECT_EQ(m.value.tags[0].length, 2u);
  EXPECT_EQ(m.value.tags[1].offset, 21u + 8u);
  EXPECT_EQ(swftest::DecodeFrameLabel(m.value.tags[0]).value.name, "a");
}

TEST(SwfDecode, RefusesBrokenMovies) {
  const Bytes good = MovieBytes(Cat({TagBytes(9, B({1, 2, 3})), kShowEnd}));
  auto withLength = [](Bytes b, uint32_t n) {
    Bytes len = U32(n);
    std::copy(len.begin(), len.end(), b.begin() + 4);
    return b;
  };
  auto cut = [&](size_t n) {
    return withLength(Bytes(good.begin(), good.end() - n), good.size() - n);
  };
  Bytes badSig = good;
  badSig[0] = 'Z';
  Bytes cwsShort = Compressed(good);
  cwsShort.resize(cwsShort.size() - 3);
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  } cases[] = {
      {"signature", badSig, "bad signature"},
      {"declared length", withLength(good, good.size() + 1), "header declares"},
      {"no End", cut(2), "without an End tag"},
      {"tag past the end", cut(6), "declares 3 bytes, 1 remain"},
      {"half a tag header", cut(8), "truncated tag header"},
      {"bytes after End", withLength(Cat({good, B({0})}), good.size() + 1), "after the End tag"},
      {"End with a body", MovieBytes(Cat({B({0x40, 0x00}), TagBytes(0, B({0}))})),
       "End tag with a body"},
      {"compressed length", Compressed(withLength(good, good.size() - 1)), "inflates to more"},
      {"compressed cut", cwsShort, "truncated"},
      {"header only", Bytes(good.begin(), good.begin() + 7), "has no header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = swftest::ParseMovie(c.file);
    EXPECT_FALSE(m.ok());
    EXPECT_NE(m.error.find(c.message), std::string::npos) << m.error;
  }
}

TEST(SwfDecode, Rect) {
  // nBits 15: 0, 11000, 0, 8000 twips.
  auto r = swftest::DecodeRect(kStage);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.consumed, 9u);
  EXPECT_EQ(r.value.nBits, 15);
  EXPECT_EQ(r.value.xMin, 0);
  EXPECT_EQ(r.value.xMax, 11000);
  EXPECT_EQ(r.value.yMin, 0);
  EXPECT_EQ(r.value.yMax, 8000);
  // Negative values sign-extend; -1..1 need 2 bits.
  auto neg = swftest::DecodeRect(Bits().u(5, 2).s(2, -1).s(2, 1).s(2, -2).s(2, 0).bytes());
  ASSERT_TRUE(neg.ok()) << neg.error;
  EXPECT_EQ(neg.consumed, 2u);
  EXPECT_EQ(neg.value.xMin, -1);
  EXPECT_EQ(neg.value.yMin, -2);
  auto cut = swftest::DecodeRect(Bytes(kStage.begin(), kStage.begin() + 8));
  EXPECT_FALSE(cut.ok());
  EXPECT_NE(cut.error.find("read past end"), std::string::npos) << cut.error;
}

TEST(SwfDecode, MatrixAndColourTransforms) {
  // Scale 1.5 in 18 bits, no rotation, translation (100, -20) in 8 bits: 64 bits.
  const Bytes m = B({0xC9, 0x80, 0x00, 0x60, 0x00, 0x08, 0x64, 0xEC});
  EXPECT_EQ(m, Bits()
                   .u(1, 1)
                   .u(5, 18)
                   .s(18, 0x18000)
                   .s(18, 0x18000)
                   .u(1, 0)
                   .u(5, 8)
                   .s(8, 100)
                   .s(8, -20)
                   .bytes());
  auto mx = swftest::DecodeMatrix(m);
  ASSERT_TRUE(mx.ok()) << mx.error;
  EXPECT_EQ(mx.consumed, 8u);
  EXPECT_TRUE(mx.value.hasScale);
  EXPECT_EQ(mx.value.scaleX, 0x18000);
  EXPECT_EQ(mx.value.scaleY, 0x18000);
  EXPECT_FALSE(mx.value.hasRotate);
  EXPECT_EQ(mx.value.translateX, 100);
  EXPECT_EQ(mx.value.translateY, -20);
  EXPECT_FALSE(swftest::DecodeMatrix(Bytes(m.begin(), m.end() - 1)).ok());

  // Rotation only, zero translation in 0 bits.
  auto rot = swftest::DecodeMatrix(
      Bits().u(1, 0).u(1, 1).u(5, 18).s(18, -65536).s(18, 65536).u(5, 0).bytes());
  ASSERT_TRUE(rot.ok()) << rot.error;
  EXPECT_EQ(rot.value.scaleX, 65536);
  EXPECT_EQ(rot.value.rotateSkew0, -65536);
  EXPECT_EQ(rot.value.rotateSkew1, 65536);

  // Alpha form: multipliers (256, 128, 0, 256) then additions (0, 10, -10, 0) in 10 bits.
  Bits cxa;
  cxa.u(1, 1).u(1, 1).u(4, 10);
  for (int v : {256, 128, 0, 256, 0, 10, -10, 0}) cxa.s(10, v);
  auto c = swftest::DecodeCxformWithAlpha(cxa.bytes());
  ASSERT_TRUE(c.ok()) << c.error;
  EXPECT_EQ(c.consumed, 11u);
  EXPECT_EQ(c.value.greenMult, 128);
  EXPECT_EQ(c.value.blueMult, 0);
  EXPECT_EQ(c.value.alphaMult, 256);
  EXPECT_EQ(c.value.greenAdd, 10);
  EXPECT_EQ(c.value.blueAdd, -10);
  // The plain form has no alpha terms: mult only, 9 bits, three values.
  auto plain =
      swftest::DecodeCxform(Bits().u(1, 0).u(1, 1).u(4, 9).s(9, 255).s(9, -1).s(9, 0).bytes());
  ASSERT_TRUE(plain.ok()) << plain.error;
  EXPECT_EQ(plain.consumed, 5u);
  EXPECT_EQ(plain.value.redMult, 255);
  EXPECT_EQ(plain.value.greenMult, -1);
  EXPECT_EQ(plain.value.alphaMult, 256);
}

// Character 1 at depth 1, translated by (100, -20) twips.
const Bytes kPlaceBody =
    Cat({B({0x06}), U16(1), U16(1), Bits().u(1, 0).u(1, 0).u(5, 8).s(8, 100).s(8, -20).bytes()});

TEST(SwfDecode, PlaceObject2) {
  auto p = swftest::DecodePlaceObject2(MakeTag(26, kPlaceBody));
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_TRUE(p.value.hasCharacter);
  EXPECT_TRUE(p.value.hasMatrix);
  EXPECT_FALSE(p.value.move);
  EXPECT_EQ(p.value.depth, 1);
  EXPECT_EQ(p.value.characterId, 1);
  EXPECT_EQ(p.value.matrix.translateX, 100);
  EXPECT_EQ(p.value.matrix.translateY, -20);

  // Move with a colour transform, a ratio, a name and a clip depth.
  Bytes cx = Bits().u(1, 0).u(1, 1).u(4, 10).s(10, 256).s(10, 256).s(10, 256).s(10, 128).bytes();
  Bytes all = Cat({B({0x79}), U16(3), cx, U16(7), Str("S00001"), U16(9)});
  auto q = swftest::DecodePlaceObject2(MakeTag(26, all));
  ASSERT_TRUE(q.ok()) << q.error;
  EXPECT_TRUE(q.value.move);
  EXPECT_EQ(q.value.cxform.alphaMult, 128);
  EXPECT_EQ(q.value.ratio, 7);
  EXPECT_EQ(q.value.name, "S00001");
  EXPECT_EQ(q.value.clipDepth, 9);

  // onClipEvent(enterFrame) { stop(); } in the version 6 layout.
  Bytes clip =
      Cat({B({0x82}), U16(2), U16(5), U16(0), U32(2), U32(2), U32(2), B({0x07, 0x00}), U32(0)});
  auto e = swftest::DecodePlaceObject2(MakeTag(26, clip), 6);
  ASSERT_TRUE(e.ok()) << e.error;
  ASSERT_EQ(e.value.clipActions.size(), 1u);
  EXPECT_EQ(e.value.clipActions[0].events, 0x00000002u);
  EXPECT_EQ(e.value.clipActions[0].actions[0].code, swftest::kActionStop);

  struct Case {
    const char* name;
    Bytes body;
    const char* message;
  } bad[] = {
      {"extra byte", Cat({kPlaceBody, B({0})}), "1 bytes left over"},
      {"cut matrix", Bytes(kPlaceBody.begin(), kPlaceBody.end() - 1), "read past end"},
      {"name without zero", Cat({B({0x22}), U16(1), U16(1), B({'a', 'b'})}), "no terminating zero"},
      {"nothing placed", Cat({B({0x04}), U16(1), B({0})}), "neither Move"},
      {"clip action size",
       Cat({Bytes(clip.begin(), clip.end() - 10), U32(3), B({0x07, 0x00}), U32(0)}),
       "after ActionEndFlag"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    auto d = swftest::DecodePlaceObject2(MakeTag(26, c.body), 6);
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.error.find(c.message), std::string::npos) << d.error;
  }
}

// DefineShape 1: one red fill, one 1 px black line, a closed triangle with one curve.
Bytes ShapeRecords(unsigned fillIndex = 1) {
  return Bits()
      .u(1, 0)
      .u(1, 0)
      .u(1, 1)
      .u(1, 1)
      .u(1, 0)
      .u(1, 1)  // style change: line, fill1, move
      .u(5, 8)
      .s(8, 100)
      .s(8, 100)  // move to (100, 100)
      .u(fillIndex > 1 ? 2 : 1, fillIndex)
      .u(1, 1)  // fill1, line 1
      .u(1, 1)
      .u(1, 1)
      .u(4, 7)
      .u(1, 0)
      .u(1, 0)
      .s(9, 200)  // horizontal +200
      .u(1, 1)
      .u(1, 1)
      .u(4, 7)
      .u(1, 0)
      .u(1, 1)
      .s(9, 200)  // vertical +200
      .u(1, 1)
      .u(1, 0)
      .u(4, 6)
      .s(8, -50)
      .s(8, -50)
      .s(8, -50)
      .s(8, -50)  // curve
      .u(1, 1)
      .u(1, 1)
      .u(4, 7)
      .u(1, 1)
      .s(9, -100)
      .s(9, -100)  // general
      .u(1, 0)
      .u(5, 0)  // end
      .bytes();
}

Bytes ShapeWithStyles(unsigned fillBits = 1, unsigned fillIndex = 1) {
  return Cat({B({1, 0x00, 0xFF, 0x00, 0x00}),  // one solid fill, red
              B({1}), U16(20), B({0, 0, 0}),   // one 20-twip black line
              B({static_cast<int>(fillBits << 4 | 1)}), ShapeRecords(fillIndex)});
}

TEST(SwfDecode, DefineShapeTakesExactlyItsBytes) {
  Bytes styles = ShapeWithStyles();
  auto s = swftest::DecodeShape(styles, 1);
  ASSERT_TRUE(s.ok()) << s.error;
  EXPECT_EQ(s.consumed, styles.size());
  ASSERT_EQ(s.value.fills.size(), 1u);
  EXPECT_EQ(s.value.fills[0].color, (swftest::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(s.value.lines[0].width, 20);
  ASSERT_EQ(s.value.records.size(), 5u);
  const auto& r = s.value.records;
  EXPECT_TRUE(r[0].hasMove && r[0].hasFill1 && r[0].hasLine && !r[0].hasFill0);
  EXPECT_EQ(r[0].moveX, 100);
  EXPECT_EQ(r[1].kind, swftest::ShapeRecord::kStraightEdge);
  EXPECT_EQ(r[1].dx, 200);
  EXPECT_EQ(r[1].numBits, 9);
  EXPECT_TRUE(r[2].vertical);
  EXPECT_EQ(r[2].dy, 200);
  EXPECT_EQ(r[3].kind, swftest::ShapeRecord::kCurvedEdge);
  EXPECT_EQ(r[3].anchorY, -50);
  EXPECT_TRUE(r[4].general);
  EXPECT_EQ(r[4].dy, -100);

  Bytes bounds = Bits().u(5, 10).s(10, 100).s(10, 300).s(10, 100).s(10, 300).bytes();
  Bytes body = Cat({U16(1), bounds, styles});
  auto d = swftest::DecodeDefineShape(MakeTag(2, body));
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.value.bounds.xMax, 300);
  // The same records read as DefineShape3 would want RGBA colours: the length no longer fits.
  EXPECT_FALSE(swftest::DecodeDefineShape(MakeTag(32, body)).ok());

  struct Case {
    const char* name;
    Bytes body;
    const char* message;
  } bad[] = {
      {"extra byte", Cat({body, B({0})}), "1 bytes left over after the shape records"},
      {"cut records", Bytes(body.begin(), body.end() - 1), "read past end"},
      {"fill index", Cat({U16(1), bounds, ShapeWithStyles(2, 2)}), "fill style index 2 of 1"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    auto e = swftest::DecodeDefineShape(MakeTag(2, c.body));
    EXPECT_FALSE(e.ok());
    EXPECT_NE(e.error.find(c.message), std::string::npos) << e.error;
  }
  // A declared tag length that disagrees with the body is refused before any record is read.
  swftest::Tag lying = MakeTag(2, body);
  lying.length += 1;
  EXPECT_FALSE(swftest::DecodeDefineShape(lying).ok());
}

TEST(SwfDecode, ShapeStyleArraysByVersion) {
  // DefineShape3: RGBA colours, a clipped bitmap fill, new styles in a style change record.
  Bytes styles = Cat({B({2, 0x00, 1, 2, 3, 128, 0x41}), U16(5),
                      Bits().u(1, 0).u(1, 0).u(5, 0).bytes(), B({0}), B({0x20})});
  Bytes records = Bits().u(1, 0).u(1, 1).u(1, 0).u(1, 0).u(1, 1).u(1, 0).u(2, 1).bytes();
  // After the byte-aligned new arrays (one RGBA fill, no lines), 1 fill bit, 0 line bits.
  Bytes tail = Cat({B({1, 0x00, 9, 9, 9, 255, 0}), Bits().u(4, 1).u(4, 0).u(1, 0).u(5, 0).bytes()});
  Bytes shape = Cat({styles, records, tail});
  auto s = swftest::DecodeShape(shape, 3);
  ASSERT_TRUE(s.ok()) << s.error;
  EXPECT_EQ(s.consumed, shape.size());
  EXPECT_EQ(s.value.fills[0].color, (swftest::Rgba{1, 2, 3, 128}));
  EXPECT_EQ(s.value.fills[1].bitmapId, 5);
  ASSERT_EQ(s.value.records.size(), 1u);
  EXPECT_TRUE(s.value.records[0].hasNewStyles);
  EXPECT_EQ(s.value.records[0].newFills[0].color, (swftest::Rgba{9, 9, 9, 255}));
  // DefineShape 1 has no new styles.
  auto v1 = swftest::DecodeShape(shape, 1);
  EXPECT_FALSE(v1.ok());
}

TEST(SwfDecode, Actions) {
  Bytes list = Cat({
      B({0x96}),
      U16(3),
      B({0x00, 'a', 0x00}),  // Push "a"
      B({0x96}),
      U16(5),
      B({0x07}),
      U32(7),     // Push 7
      B({0x1D}),  // SetVariable
      B({0x8B}),
      U16(3),
      Str("/m"),  // SetTarget "/m"
      B({0x8C}),
      U16(4),
      Str("1.2"),  // GotoLabel "1.2"
      B({0x8B}),
      U16(1),
      B({0}),  // SetTarget ""
      B({0x81}),
      U16(2),
      U16(3),  // GotoFrame 3
      B({0x83}),
      U16(11),
      Str("a.htm"),
      Str("_top"),  // GetURL
      B({0x99}),
      U16(2),
      U16(1),     // Jump over Stop
      B({0x07}),  // Stop
      B({0x06}),  // Play
      B({0x96}),
      U16(20),
      B({0x02, 0x03, 0x04, 1, 0x05, 1, 0x08, 2, 0x09}),
      U16(300),
      B({0x06, 0x00, 0x00, 0xF8, 0x3F, 0x00, 0x00, 0x00, 0x00}),  // 1.5 as a double
      B({0x00}),
  });
  auto a = swftest::DecodeActions(list);
  ASSERT_TRUE(a.ok()) << a.error;
  EXPECT_EQ(a.consumed, list.size());
  const auto& v = a.value;
  ASSERT_EQ(v.size(), 12u);
  EXPECT_EQ(v[0].values[0].text, "a");
  EXPECT_EQ(v[1].values[0].type, swftest::PushValue::kInteger);
  EXPECT_EQ(v[1].values[0].value, 7u);
  EXPECT_EQ(v[2].code, swftest::kActionSetVariable);
  EXPECT_EQ(v[3].strings[0], "/m");
  EXPECT_EQ(v[4].strings[0], "1.2");
  EXPECT_EQ(v[5].strings[0], "");
  EXPECT_EQ(v[6].ints[0], 3);
  EXPECT_EQ(v[7].strings[1], "_top");
  EXPECT_EQ(v[8].ints[0], 1);
  EXPECT_EQ(v[9].code, swftest::kActionStop);
  EXPECT_EQ(v[9].offset, 56u);
  const auto& vals = v[11].values;
  ASSERT_EQ(vals.size(), 7u);
  EXPECT_EQ(vals[0].type, swftest::PushValue::kNull);
  EXPECT_EQ(vals[1].type, swftest::PushValue::kUndefined);
  EXPECT_EQ(vals[2].type, swftest::PushValue::kRegister);
  EXPECT_EQ(vals[2].value, 1u);
  EXPECT_EQ(vals[3].value, 1u);
  EXPECT_EQ(vals[4].value, 2u);
  EXPECT_EQ(vals[5].value, 300u);
  EXPECT_EQ(vals[6].number, 1.5);

  struct Case {
    const char* name;
    Bytes list;
    const char* message;
  } bad[] = {
      {"no end flag", B({0x07}), "no ActionEndFlag"},
      {"after end", B({0x07, 0x00, 0x06}), "1 bytes after ActionEndFlag"},
      {"unknown short", B({0x01, 0x00}), "unknown action 0x01"},
      {"unknown long", Cat({B({0xA0}), U16(0), B({0})}), "unknown action 0xA0"},
      {"push type", Cat({B({0x96}), U16(2), B({0x0A, 0}), B({0})}), "unknown type 10"},
      {"goto length", Cat({B({0x81}), U16(3), U16(3), B({0, 0})}), "1 bytes left over"},
      {"length past end", Cat({B({0x81}), U16(9), U16(3), B({0})}), "declares 9 bytes"},
      {"label cut", Cat({B({0x8C}), U16(2), B({'a', 'b'}), B({0})}), "no terminating zero"},
      {"jump mid-action", Cat({B({0x99}), U16(2), U16(1), B({0x81}), U16(2), U16(1), B({0})}),
       "not an action boundary"},
      {"jump before start", Cat({B({0x99}), U16(2), U16(0xFFF0), B({0})}),
       "not an action boundary"},
      {"function body", Cat({B({0x9B}), U16(6), Str("f"), U16(0), U16(9), B({0x07, 0})}),
       "not an action boundary"},
      {"empty push", Cat({B({0x96}), U16(0), B({0})}), "Push without values"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    auto d = swftest::DecodeActions(c.list);
    EXPECT_FALSE(d.ok());
    EXPECT_NE(d.error.find(c.message), std::string::npos) << d.error;
  }
  // GotoFrame2 with play and a scene bias.
  auto g2 = swftest::DecodeActions(Cat({B({0x9F}), U16(3), B({0x03}), U16(2), B({0})}));
  ASSERT_TRUE(g2.ok()) << g2.error;
  EXPECT_EQ(g2.value[0].ints, (std::vector<int32_t>{3, 2}));
  // A function body that ends on a boundary is sound.
  EXPECT_TRUE(
      swftest::DecodeActions(Cat({B({0x9B}), U16(6), Str("f"), U16(0), U16(1), B({0x07, 0x00})}))
          .ok());
}

TEST(SwfDecode, SpritesAndWholeMovieChecks) {
  Bytes shapeBody = Cat({U16(1), Bits().u(5, 0).bytes(), ShapeWithStyles()});
  Bytes shape = TagBytes(2, shapeBody);
  Bytes inner = Cat({TagBytes(26, kPlaceBody), kShowEnd});
  Bytes sprite = TagBytes(39, Cat({U16(2), U16(1), inner}));
  Bytes placeSprite = TagBytes(26, Cat({B({0x02}), U16(2), U16(2)}));
  auto good = swftest::ParseMovie(MovieBytes(Cat({shape, sprite, placeSprite, kShowEnd})));
  ASSERT_TRUE(good.ok()) << good.error;
  EXPECT_EQ(swftest::CheckMovie(good.value), "");
  auto sp = swftest::DecodeDefineSprite(good.value.tags[1]);
  ASSERT_TRUE(sp.ok()) << sp.error;
  EXPECT_EQ(sp.value.showFrames, 1);
  ASSERT_EQ(sp.value.tags.size(), 3u);
  // Nested offsets count from the start of the file.
  EXPECT_EQ(sp.value.tags[0].offset, good.value.tags[1].offset + 2 + 4);

  struct Case {
    const char* name;
    Bytes tags;
    unsigned frames;
    const char* message;
  } bad[] = {
      {"frame count", Cat({shape, kShowEnd}), 2, "header declares 2 frames, the movie shows 1"},
      {"sprite frames", Cat({shape, TagBytes(39, Cat({U16(2), U16(3), inner})), kShowEnd}), 1,
       "declares 3 frames and shows 1"},
      {"definition in sprite", Cat({TagBytes(39, Cat({U16(2), U16(1), shape, inner})), kShowEnd}),
       1, "DefineShape inside a sprite"},
      {"nested tag past sprite",
       Cat({TagBytes(39, Cat({U16(2), U16(1), TagBytes(26, kPlaceBody), B({0x40})})), kShowEnd}), 1,
       "truncated tag header"},
      {"undefined character", Cat({TagBytes(26, kPlaceBody), kShowEnd}), 1,
       "uses character 1, which is not defined"},
      {"defined twice", Cat({shape, shape, kShowEnd}), 1, "defines character 1 again"},
      {"undefined character in a sprite", Cat({sprite, kShowEnd}), 1,
       "uses character 1, which is not defined"},
      {"symbol count short of its entries",
       Cat({shape, TagBytes(76, Cat({U16(1), U16(1), Str("A"), U16(0), Str("M")})), kShowEnd}), 1,
       "SymbolClass"},
      {"symbol count past its entries",
       Cat({shape, TagBytes(76, Cat({U16(3), U16(1), Str("A"), U16(0), Str("M")})), kShowEnd}), 1,
       "SymbolClass"},
      {"character bound twice",
       Cat({shape, TagBytes(76, Cat({U16(2), U16(1), Str("A"), U16(1), Str("B")})), kShowEnd}), 1,
       "binds character 1 again"},
      {"class bound twice",
       Cat({shape, TagBytes(76, Cat({U16(2), U16(1), Str("A"), U16(0), Str("A")})), kShowEnd}), 1,
       "binds class A again"},
      {"bad shape inside movie", Cat({TagBytes(2, Cat({shapeBody, B({0})})), kShowEnd}), 1,
       "left over"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    auto m = swftest::ParseMovie(MovieBytes(c.tags, c.frames));
    ASSERT_TRUE(m.ok()) << m.error;
    std::string err = swftest::CheckMovie(m.value);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// ---- What a player does with the timeline ----

Bytes Var(uint32_t v) {  // ABC's variable-length u30
  Bytes out;
  do {
    out.push_back(static_cast<uint8_t>((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
    v >>= 7;
  } while (v != 0);
  return out;
}

Bytes AbcString(const std::string& s) {
  return Cat({Var(static_cast<uint32_t>(s.size())), Bytes(s.begin(), s.end())});
}

// ABC of the class MainTimeline whose one method, frame%05d of `frame`, runs `code` (then
// returnvoid); the multinames 1..4 name the class, the method, `name` and `other`.
Bytes Abc(unsigned frame, const std::string& name, const Bytes& code,
          const std::string& other = "other") {
  char method[16];
  std::snprintf(method, sizeof method, "frame%05u", frame);
  const Bytes body = Cat({code, B({0x47})});
  return Cat({U16(16),
              U16(46),
              Var(0),
              Var(0),
              Var(0),  // no numbers
              Var(5),
              AbcString("MainTimeline"),
              AbcString(method),
              AbcString(name),
              AbcString(other),  // strings
              Var(2),
              B({0x16}),
              Var(0),  // namespace ""
              Var(0),  // no sets
              Var(5),
              B({0x07}),
              Var(1),
              Var(1),
              B({0x07}),
              Var(1),
              Var(2),
              B({0x07}),
              Var(1),
              Var(3),
              B({0x07}),
              Var(1),
              Var(4),
              Var(1),
              Var(0),
              Var(0),
              Var(0),
              B({0}),  // method 0: no parameters
              Var(0),  // no metadata
              Var(1),
              Var(1),
              Var(0),
              B({0}),
              Var(0),
              Var(0),
              Var(1),
              Var(2),
              B({1}),
              Var(0),
              Var(0),  // instance: trait method frame..., method 0
              Var(0),
              Var(0),  // class: static initialiser 0, no traits
              Var(0),  // no scripts
              Var(1),
              Var(0),
              Var(1),
              Var(1),
              Var(0),
              Var(1),
              Var(static_cast<uint32_t>(body.size())),
              body,
              Var(0),
              Var(0)});
}

// getlocal0, pushscope, getlex multiname 3, pop.
const Bytes kLooksUpName = B({0xD0, 0x30, 0x60, 0x03, 0x29});
// The same, then getlex multiname 4, pop: a loaded slide movie's start reads its label's name.
const Bytes kLooksUpNameAndOther = B({0xD0, 0x30, 0x60, 0x03, 0x29, 0x60, 0x04, 0x29});

Bytes As3Head(const Bytes& abc) {
  return Cat({TagBytes(69, B({0x08, 0, 0, 0})), TagBytes(82, Cat({U32(1), Str(""), abc})),
              TagBytes(76, Cat({U16(1), U16(0), Str("MainTimeline")}))});
}

Bytes Place(unsigned depth) { return TagBytes(26, Cat({B({0x02}), U16(depth), U16(1)})); }
Bytes PlaceNamed(unsigned depth, const std::string& name) {
  return TagBytes(26, Cat({B({0x22}), U16(depth), U16(1), Str(name)}));
}
Bytes Move(unsigned depth) { return TagBytes(26, Cat({B({0x01}), U16(depth)})); }
Bytes Remove(unsigned depth) { return TagBytes(28, U16(depth)); }
const Bytes kShow = B({0x40, 0x00});
const Bytes kEnd = B({0x00, 0x00});

TEST(SwfDecode, PlayerRules) {
  const Bytes shape = TagBytes(2, Cat({U16(1), Bits().u(5, 0).bytes(), ShapeWithStyles()}));
  // Frame 1 defines the shape, frame 2 places it at depth 1 as "S1", frame 3 removes it.
  auto scripted = [&](unsigned frame, const std::string& name, const Bytes& code = kLooksUpName) {
    return Cat({As3Head(Abc(frame, name, code)), shape, kShow, PlaceNamed(1, "S1"), kShow,
                Remove(1), kShow, kEnd});
  };
  const Bytes as3 = As3Head(Abc(0, "x", {}));
  // Button 2 over the shape, its click going to the label given (and playing on); a click
  // sound (9) for it; the label a divided show's slide movie ends with.
  auto button = [&](const std::string& label) {
    const Bytes go = Cat({B({0x8C}), U16(static_cast<unsigned>(label.size() + 1)), Str(label)});
    return TagBytes(7, Cat({U16(2), B({0x0F}), U16(1), U16(1), B({0x00, 0x00}), go, B({0x06, 0})}));
  };
  const Bytes clickSound = TagBytes(17, Cat({U16(2), U16(0), U16(0), U16(9), B({0}), U16(0)}));
  const Bytes subEnd = TagBytes(43, Str("SUBEND"));
  const Bytes placeButton = TagBytes(26, Cat({B({0x02}), U16(1), U16(2)}));
  // endwait = 0 one timeline up: the slide movie lets its main movie go on.
  const Bytes letsMainOn = TagBytes(12, Cat({B({0x8B, 3, 0}), Str(".."), B({0x96, 14, 0, 0}),
                                             Str("endwait"), B({7}), U32(0), B({0x1D, 0})}));
  struct Case {
    const char* name;
    Bytes tags;           // through End
    const char* message;  // "" when the movie passes
  } cases[] = {
      {"move of what stands", Cat({shape, Place(1), kShow, Move(1), kShow, kEnd}), ""},
      {"removal, then a new placement", Cat({shape, Place(1), Remove(1), Place(1), kShow, kEnd}),
       ""},
      {"placement and move in one frame (AVM1)", Cat({shape, Place(1), Move(1), kShow, kEnd}), ""},
      {"new placement at a taken depth", Cat({shape, Place(1), kShow, Place(1), kShow, kEnd}),
       "(frame 2) places character 1 at depth 1, which character 1 holds since frame 1: a player "
       "refuses it"},
      {"taken depth in a sprite",
       Cat({shape, TagBytes(39, Cat({U16(2), U16(1), Place(3), Place(3), kShow, kEnd})), kShow,
            kEnd}),
       "places character 1 at depth 3, which character 1 holds since frame 1"},
      {"move of an empty depth", Cat({shape, Move(1), kShow, kEnd}),
       "(frame 1) moves depth 1, which is empty"},
      {"move after the removal",
       Cat({shape, Place(1), kShow, Remove(1), kShow, Move(1), kShow, kEnd}),
       "(frame 3) moves depth 1, which is empty"},
      {"ActionScript 3: placement and move in one frame",
       Cat({as3, shape, Place(1), Move(1), kShow, kEnd}),
       "is a second placement at depth 1 in one frame with no removal between"},
      {"ActionScript 3: removal, placement and move in one frame",
       Cat({as3, shape, Place(1), kShow, Remove(1), Place(1), Move(1), kShow, kEnd}),
       "(frame 2) is a second placement at depth 1"},
      {"ActionScript 3: removal between two placements",
       Cat({as3, shape, Place(1), Remove(1), Place(1), kShow, Move(1), kShow, kEnd}), ""},
      {"ActionScript 3: second placement in a sprite",
       Cat({as3, shape, TagBytes(39, Cat({U16(2), U16(1), Place(3), Move(3), kShow, kEnd})), kShow,
            kEnd}),
       "second placement at depth 3"},
      {"class bound after its definition",
       Cat({shape, TagBytes(76, Cat({U16(1), U16(1), Str("A")})), kShow, kEnd}), ""},
      {"class bound before its definition",
       Cat({TagBytes(76, Cat({U16(1), U16(1), Str("A")})), kShow, shape, kShow, kEnd}),
       "binds class A to character 1, which is not defined before it"},
      {"frame script naming what stands", scripted(1, "S1"), ""},
      {"frame script naming something else", scripted(2, "trace"), ""},
      {"frame script before the placement", scripted(0, "S1"),
       "frame script frame00000 uses instance S1, which is not on the stage in frame 1"},
      {"frame script after the removal", scripted(2, "S1"),
       "frame script frame00002 uses instance S1, which is not on the stage in frame 3"},
      {"frame script naming it as this.S1", scripted(2, "S1", B({0xD0, 0x66, 0x03, 0x29})),
       "frame00002 uses instance S1"},
      {"frame script naming a member S1 of another object",
       scripted(2, "S1", B({0x20, 0x66, 0x03, 0x29})), ""},
      {"frame script the player's queue empties",
       Cat({As3Head(Abc(1, "S1", kLooksUpName)), shape, Place(1), kShow, Remove(1),
            PlaceNamed(1, "S1"), Move(1), kShow, kEnd}),
       "frame00001 uses instance S1"},
      {"loaded slide movie: frame script of the frame after READY naming what it places",
       Cat({As3Head(Abc(2, "S1", kLooksUpNameAndOther, "startlabelname")), shape, kShow,
            TagBytes(43, Str("READY")), kShow, PlaceNamed(1, "S1"), kShow, kEnd}),
       "frame00002 uses instance S1, which frame 3 places: a copy starts to play there"},
      {"loaded slide movie: frame script a frame later naming it",
       Cat({As3Head(Abc(3, "S1", kLooksUpNameAndOther, "startlabelname")), shape, kShow,
            TagBytes(43, Str("READY")), kShow, PlaceNamed(1, "S1"), kShow, kShow, kEnd}),
       ""},
      {"slide movie playing on its own: frame after READY naming what it places",
       Cat({As3Head(Abc(2, "S1", kLooksUpNameAndOther)), shape, kShow, TagBytes(43, Str("READY")),
            kShow, PlaceNamed(1, "S1"), kShow, kEnd}),
       ""},
      {"unknown instruction", scripted(1, "S1", B({0xFF})), "unknown instruction 0xFF"},
      {"slide movie: a jump out of it with a click sound",
       Cat({shape, button("1.END"), clickSound, kShow, letsMainOn, subEnd, kShow, kEnd}),
       "gives button 2 a click sound, and the button jumps out of this slide movie"},
      {"slide movie: a click sound on a button that stays",
       Cat({shape, button("1.3"), clickSound, kShow, letsMainOn, subEnd, kShow, kEnd}), ""},
      {"slide movie of no main movie: a jump with a click sound",
       Cat({shape, button("1.END"), clickSound, kShow, subEnd, kShow, kEnd}), ""},
      {"one movie: a jump with a click sound",
       Cat({shape, button("1.END"), clickSound, kShow, kShow, kEnd}), ""},
      // A button's jump acts on the sprite that holds it.
      {"sprite holding a jump button without its label",
       Cat({shape, button("1.END"), TagBytes(39, Cat({U16(3), U16(1), placeButton, kShow, kEnd})),
            kShow, kEnd}),
       "DefineSprite 3 at offset 77 holds button 2, whose click goes to \"1.END\", a label the "
       "sprite lacks"},
      {"sprite holding a jump button and its label",
       Cat({shape, button("1.END"),
            TagBytes(39, Cat({U16(3), U16(2), placeButton, kShow, TagBytes(43, Str("1.END")),
                              kShow, kEnd})),
            kShow, kEnd}),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = swftest::ParseTags(c.tags);
    ASSERT_TRUE(list.ok()) << list.error;
    unsigned frames = 0;
    for (const swftest::Tag& tag : list.value) frames += tag.code == swftest::kTagShowFrame;
    auto m = swftest::ParseMovie(MovieBytes(c.tags, frames));
    ASSERT_TRUE(m.ok()) << m.error;
    const std::vector<std::string> faults =
        swftest::MovieFaults(m.value, swftest::MovieRules::kPlayed);
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    if (*c.message == '\0') {
      EXPECT_EQ(all, "");
      continue;
    }
    EXPECT_NE(all.find(c.message), std::string::npos) << all;
    EXPECT_EQ(swftest::CheckMovie(m.value, swftest::MovieRules::kPlayed), faults.front());
    // The tag rules alone see only a class bound to nothing.
    const bool tagFault = std::string(c.message).find("binds class") != std::string::npos;
    EXPECT_EQ(swftest::CheckMovie(m.value, swftest::MovieRules::kTags).empty(), !tagFault);
  }
}

TEST(SwfDecode, Bitmaps) {
  auto lossless = [](unsigned code, int format, int w, int h, const Bytes& raw, Bytes extra = {}) {
    Bytes body = Cat({U16(4), B({format}), U16(w), U16(h)});
    if (format == 3) body.push_back(1);  // two colours
    return MakeTag(code, Cat({body, Deflated(raw), extra}));
  };
  // 3 x 1 colour-mapped: 2 RGB entries, then one row padded to 4 bytes.
  auto cm = swftest::DecodeDefineBitsLossless(
      lossless(20, 3, 3, 1, B({0, 0, 0, 255, 255, 255, 0, 1, 0, 0})));
  ASSERT_TRUE(cm.ok()) << cm.error;
  EXPECT_EQ(cm.value.colorTableSize, 2);
  EXPECT_EQ(cm.value.data.size(), 10u);
  // 2 x 1 premultiplied ARGB.
  auto argb = swftest::DecodeDefineBitsLossless(
      lossless(36, 5, 2, 1, B({255, 10, 20, 30, 0x80, 0x80, 0, 0})));
  ASSERT_TRUE(argb.ok()) << argb.error;
  EXPECT_TRUE(argb.value.withAlpha);
  EXPECT_EQ(argb.value.width, 2);

  struct Case {
    const char* name;
    swftest::Tag tag;
    const char* message;
  } bad[] = {
      {"short data", lossless(20, 5, 2, 1, Bytes(7)), "inflates to 7 bytes"},
      {"long data", lossless(20, 5, 2, 1, Bytes(9)), "more than 8"},
      {"unpadded rows", lossless(20, 3, 3, 1, Bytes(9)), "needs 10"},
      {"junk after stream", lossless(20, 5, 2, 1, Bytes(8), B({0})), "after the end"},
      {"not premultiplied", lossless(36, 5, 1, 1, B({0x10, 0x20, 0, 0})), "not premultiplied"},
      {"15-bit with alpha", lossless(36, 4, 1, 1, Bytes(4)), "15-bit"},
      {"JPEG2 garbage", MakeTag(21, Cat({U16(1), B({1, 2, 3})})), "neither JPEG"},
      {"JPEG3 alpha offset", MakeTag(35, Cat({U16(1), U32(9), B({0xFF, 0xD8, 0xFF, 0xD9})})),
       "alpha offset 9"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    std::string err;
    if (c.tag.code == 21)
      err = swftest::DecodeDefineBitsJpeg2(c.tag).error;
    else if (c.tag.code == 35)
      err = swftest::DecodeDefineBitsJpeg3(c.tag).error;
    else
      err = swftest::DecodeDefineBitsLossless(c.tag).error;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  Bytes jpeg = B({0xFF, 0xD8, 0xFF, 0xD9});
  auto j2 = swftest::DecodeDefineBitsJpeg2(MakeTag(21, Cat({U16(1), jpeg})));
  ASSERT_TRUE(j2.ok()) << j2.error;
  EXPECT_EQ(j2.value.format, "jpeg");
  auto j3 =
      swftest::DecodeDefineBitsJpeg3(MakeTag(35, Cat({U16(1), U32(4), jpeg, Deflated(B({255}))})));
  ASSERT_TRUE(j3.ok()) << j3.error;
  EXPECT_EQ(j3.value.alpha, B({255}));
}

TEST(SwfDecode, ScriptAttributesAndSymbols) {
  auto fa = swftest::DecodeFileAttributes(MakeTag(69, B({0x08, 0, 0, 0})));
  ASSERT_TRUE(fa.ok()) << fa.error;
  EXPECT_TRUE(fa.value.actionScript3);
  EXPECT_FALSE(swftest::DecodeFileAttributes(MakeTag(69, B({0x08, 0, 0}))).ok());

  auto sc = swftest::DecodeSymbolClass(
      MakeTag(76, Cat({U16(2), U16(0), Str("Main"), U16(3), Str("Btn")})));
  ASSERT_TRUE(sc.ok()) << sc.error;
  ASSERT_EQ(sc.value.size(), 2u);
  EXPECT_EQ(sc.value[1].id, 3);
  EXPECT_EQ(sc.value[1].name, "Btn");
  EXPECT_FALSE(swftest::DecodeSymbolClass(MakeTag(76, Cat({U16(2), U16(0), Str("Main")}))).ok());

  auto abc = swftest::DecodeDoAbc(MakeTag(82, Cat({U32(1), Str("frame1"), U16(16), U16(46)})));
  ASSERT_TRUE(abc.ok()) << abc.error;
  EXPECT_EQ(abc.value.flags, 1u);
  EXPECT_EQ(abc.value.name, "frame1");
  EXPECT_EQ(abc.value.abc.size(), 4u);
  EXPECT_FALSE(swftest::DecodeDoAbc(MakeTag(82, Cat({U32(1), Str("frame1")}))).ok());
}

TEST(SwfDecode, Buttons) {
  // Up, over and down show character 1 at depth 1; a click plays.
  Bytes rec = Cat({B({0x0F}), U16(1), U16(1), B({0x00})});
  auto b1 = swftest::DecodeDefineButton(MakeTag(7, Cat({U16(2), rec, B({0}), B({0x06, 0x00})})));
  ASSERT_TRUE(b1.ok()) << b1.error;
  ASSERT_EQ(b1.value.records.size(), 1u);
  EXPECT_EQ(b1.value.records[0].states, 0x0F);
  ASSERT_EQ(b1.value.actions.size(), 1u);

  Bytes rec2 = Cat({rec, B({0x00})});  // plus an identity colour transform
  Bytes cond = Cat({U16(0), B({0x08, 0x00}), B({0x06, 0x00})});  // release: Play
  Bytes body =
      Cat({U16(3), B({0}), U16(2 + static_cast<unsigned>(rec2.size()) + 1), rec2, B({0}), cond});
  auto b2 = swftest::DecodeDefineButton2(MakeTag(34, body));
  ASSERT_TRUE(b2.ok()) << b2.error;
  ASSERT_EQ(b2.value.conds.size(), 1u);
  EXPECT_EQ(b2.value.conds[0].conditions, 0x0800);
  Bytes wrongOffset = body;
  wrongOffset[3] += 1;
  auto bad = swftest::DecodeDefineButton2(MakeTag(34, wrongOffset));
  EXPECT_NE(bad.error.find("action offset"), std::string::npos) << bad.error;
}

class SwfParser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!swftest::SwfParserAvailable()) GTEST_SKIP() << "swfparser (python3-yaswfp) missing";
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    std::string path = ::testing::TempDir() + name + "-" + std::to_string(getpid()) + ".swf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    files_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& f : files_) std::remove(f.c_str());
  }
  std::vector<std::string> files_;
};

TEST_F(SwfParser, AcceptsGoodAndRefusesBrokenMovies) {
  Bytes good = MovieBytes(
      Cat({TagBytes(9, B({1, 2, 3})),
           TagBytes(12, Cat({B({0x8C}), U16(2), Str("a"), B({0x06, 0x07, 0})})), kShowEnd}));
  auto ok = swftest::RunSwfParser(Write("good", good));
  EXPECT_TRUE(ok.ok) << ok.problem << "\n" << ok.output;
  EXPECT_NE(ok.output.find("SetBackgroundColor"), std::string::npos) << ok.output;
  auto okz = swftest::RunSwfParser(Write("goodz", Compressed(good)));
  EXPECT_TRUE(okz.ok) << okz.problem << "\n" << okz.output;

  // The tag list stops in the middle of a tag header: a traceback.
  Bytes cut(good.begin(), good.end() - 1);
  auto tb = swftest::RunSwfParser(Write("cut", cut));
  EXPECT_FALSE(tb.ok);
  EXPECT_NE(tb.exitCode, 0);
  // A background colour of two bytes: swfparser carries on but marks the tag.
  auto fo =
      swftest::RunSwfParser(Write("short", MovieBytes(Cat({TagBytes(9, B({1, 2})), kShowEnd}))));
  EXPECT_EQ(fo.exitCode, 0);
  EXPECT_FALSE(fo.ok);
  EXPECT_NE(fo.problem.find("could not parse"), std::string::npos) << fo.problem;
  EXPECT_EQ(fo.failingTags, std::vector<std::string>{"SetBackgroundColor"});
}

}  // namespace
