#pragma once

#include <optional>

class QApplication;

namespace varlo
{

// Lots named on the command line, `varlo-calculator LOT.csv...`, or asked for
// with `--lot`, each open in a lot window of its own instead of the main
// window. Empty when the command line names none: the program starts as
// usual. Otherwise the program's exit status, after the lot windows close
// (or at once for --help or a usage error).
std::optional<int> RunLotCommandLine(QApplication &application);
// Before the application object: `--report` draws off screen, needing no
// display.
void PrepareLotCommandLine(int argc, char *argv[]);

} // namespace varlo
