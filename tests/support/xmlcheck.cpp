/*
 * Hands the file to xmllint for its exit code alone, and gives a tool that cannot start its own
 * message, apart from a file that is refused.
 */
#include "tests/support/xmlcheck.h"

#include "platform/process.h"

namespace testsupport {

::testing::AssertionResult IsWellFormedXml(const std::string& path) {
  const platform::process::Result run = platform::process::Run({"xmllint", "--noout", path});
  if (!run.started) return ::testing::AssertionFailure() << "xmllint (libxml2-utils) is missing";
  if (run.exitCode != 0) return ::testing::AssertionFailure() << path << " is not well-formed";
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
