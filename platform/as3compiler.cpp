#include "platform/as3compiler.h"

#include <iterator>

namespace platform::as3 {

std::vector<std::string> CompileCommand(const std::string& installFolder,
                                        const std::vector<std::string>& options,
                                        const std::string& sourcePath) {
  std::vector<std::string> argv = {"java"};
  argv.insert(argv.end(), std::begin(kJavaOptions), std::end(kJavaOptions));
  argv.insert(argv.end(), {"-jar", installFolder + "asc.jar", "-AS3", "-import",
                           installFolder + "builtin.abc", "-import",
                           installFolder + "flashglobal.abc"});
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(sourcePath);
  return argv;
}

}  // namespace platform::as3
