#pragma once

#include <string>
#include <vector>

namespace korvane {

// `korvane run ...`: runs collections of a data file without a window (see `korvane run
// --help`). Takes the arguments after "run"; returns the exit status. Touches no toolkit, so it
// works where no display is.
int runCollectionsFromCommandLine(std::vector<std::string> arguments);

}  // namespace korvane
