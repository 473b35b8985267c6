// The command line of the Java ActionScript 3 compiler (platform/as3/README.md): the program
// "java" on the search path, "asc.jar" and the import libraries "builtin.abc" and
// "flashglobal.abc" from the install folder. It leaves <source less extension>.abc when it
// compiles and writes its messages to standard error.
#pragma once

#include <string>
#include <vector>

namespace platform::as3 {

// The Java options before "-jar": a compile lasts about a second, and the quick compiler alone,
// one compiler thread and the serial collector take about a third of the processor time of the
// Java defaults in the same time.
inline constexpr const char* kJavaOptions[] = {"-XX:TieredStopAtLevel=1", "-XX:CICompilerCount=1",
                                               "-XX:+UseSerialGC"};

// java <JVM options> -jar I+asc.jar -AS3 -import I+builtin.abc -import I+flashglobal.abc [options]
// source, with I the install folder as given (ending in a separator).
std::vector<std::string> CompileCommand(const std::string& installFolder,
                                        const std::vector<std::string>& options,
                                        const std::string& sourcePath);

}  // namespace platform::as3
