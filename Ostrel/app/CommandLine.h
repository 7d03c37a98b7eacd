#pragma once
// The application's command line, read before anything else is made (no window, no display, no bus):
// --help and --version answer on standard output, an option that is neither ours nor one of Qt's
// says so on standard error; either way the process ends without starting the application.
//
//   answerCommandLine(argc, argv)   none: go on and start (the arguments are Qt's or none);
//                                   else the exit status: 0 after --help or --version, 2 for an
//                                   unknown option or an argument the application does not take
//
// Qt's own options (-reverse, -platform NAME, …) are left for QGuiApplication, which reads them.
#include <optional>

namespace ostrel {

std::optional<int> answerCommandLine(int argc, char **argv);

} // namespace ostrel
