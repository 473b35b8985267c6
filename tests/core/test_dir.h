// A temporary folder for one driver test, removed with everything in it afterwards.
#pragma once

#include "tests/support/files.h"

namespace driver::testing_support {

struct TestDir : testsupport::TempFolder {
  TestDir() : TempFolder("drv") {}
};

using testsupport::ReadAll;
using testsupport::WriteAll;

}  // namespace driver::testing_support
