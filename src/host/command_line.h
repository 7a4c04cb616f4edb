#pragma once

namespace quill {

// What the command line asks for. The menu takes no arguments and ignores any
// it is given, except --help and --version: the first of these decides.
enum class CommandLineRequest { runMenu, help, version };

CommandLineRequest commandLineRequest(int argc, const char* const* argv);

// Write the usage or the name and version to standard output, touching no
// terminal. Each returns the exit status: 0, or 1 (with a message on standard
// error) when standard output could not be written.
int printUsage();
int printVersion();

}  // namespace quill
