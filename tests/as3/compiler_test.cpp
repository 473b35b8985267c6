// The ActionScript 3 compiler the build assembles (platform/as3): the engine's command line
// compiles the generated class, member accesses compile only with the fix, and the stub import
// libraries give the compiled code the player's constants and class hierarchy.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/assembly/as3compile.h"
#include "platform/process.h"
#include "tests/support/as3compiler.h"
#include "tests/support/files.h"
#include "tests/support/workfolder.h"

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

class As3Compiler : public testsupport::WorkFolderTest {
 protected:
  std::string Fixture(const std::string& path) {
    return ReadAll(std::string(QOV_SOURCE_DIR) + "/tests/fixtures/" + path);
  }
};

TEST_F(As3Compiler, GeneratedMainTimelineCompiles) {
  QOV_NEED_AS3_COMPILER(install);
  const std::string golden = Fixture("assembly/MainTimeline.golden.as");
  ASSERT_FALSE(golden.empty());
  WriteAll(folder_ + "MainTimeline.as", golden);
  ASSERT_EQ(assembly::CompileAs3(install, folder_ + "MainTimeline.as"), 0);
  const std::string abc = ReadAll(folder_ + "MainTimeline.abc");
  EXPECT_EQ(abc.substr(0, 4), std::string("\x10\x00\x2E\x00", 4));  // ABC 46.16
  for (const char* name : {"QOV_GEGFGDGL", "MainTimeline", "onS00012_CLICK", "frame00007",
                           "loadComplete", "SND00012"})
    EXPECT_NE(abc.find(name), std::string::npos) << name;
}

// Apache Royale's own ASC client fails on every member access ("Internal error:
// ClassCastException"); asc.jar compiles the same class.
TEST_F(As3Compiler, MemberAccessCompilesOnlyWithTheFix) {
  QOV_NEED_AS3_COMPILER(install);
  WriteAll(folder_ + "Sample.as", Fixture("cuebridge/Sample.as"));
  auto compile = [&](const std::string& jar) {
    std::remove((folder_ + "Sample.abc").c_str());
    platform::process::Options o;
    o.stdoutFile = folder_ + "out.txt";
    o.stderrFile = folder_ + "err.txt";
    const auto r = platform::process::Run({"java", "-jar", jar, "-AS3", "-import",
                                           install + "builtin.abc", "-import",
                                           install + "flashglobal.abc", folder_ + "Sample.as"},
                                          o);
    EXPECT_TRUE(r.started);
    return ReadAll(folder_ + "Sample.abc");
  };
  const std::string unpatched = std::string(QOV_SOURCE_DIR) +
                                "/platform/as3/node_modules/@apache-royale/royale-js/"
                                "royale-asjs/lib/compiler-asc.jar";
  EXPECT_EQ(compile(unpatched), "");
  const std::string err = ReadAll(folder_ + "err.txt");
  EXPECT_NE(err.find("ClassCastException"), std::string::npos) << err;
  EXPECT_NE(err.find("resolveMemberRef"), std::string::npos) << err;

  const std::string abc = compile(install + "asc.jar");
  ASSERT_FALSE(abc.empty()) << ReadAll(folder_ + "err.txt");
  EXPECT_EQ(ReadAll(folder_ + "err.txt"), "");
  // The compiler writes a constant's value into the code: the stubs carry the player's.
  EXPECT_NE(abc.find("click"), std::string::npos);
  // The class's scope chain names the bases of MovieClip in the player's order.
  size_t at = 0;
  for (const char* base : {"EventDispatcher", "DisplayObject", "InteractiveObject",
                           "DisplayObjectContainer", "Sprite"}) {
    const size_t found = abc.find(base, at);
    ASSERT_NE(found, std::string::npos) << base;
    at = found + 1;
  }
}

}  // namespace
