// SPDX-License-Identifier: MIT
#pragma once

namespace quill {

// The command line's answers. They name the menu's keys and files, so they
// live beside main, above the layers. The menu takes no arguments and ignores any
// it is given, except --help and --version: the first of these decides.
enum class CommandLineRequest { runMenu, help, version };

CommandLineRequest commandLineRequest(int argc, const char* const* argv);

// Write the usage or the name and version to standard output, touching no
// terminal. Each returns the exit status: 0, or 1 (with a message on standard
// error) when standard output could not be written.
int printUsage();
int printVersion();

}  // namespace quill
