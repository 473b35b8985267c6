// Well-formedness of an XML file, checked by an independent reader (xmllint).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// xmllint (Debian package libxml2-utils) accepts the file as well-formed XML.
::testing::AssertionResult IsWellFormedXml(const std::string& path);

}  // namespace testsupport
