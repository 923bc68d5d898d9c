// The script entry of kvhost: runs a script file, one expression, or the
// scripts read from standard input, and prints the listener to standard
// output. Each answers the process exit code: 0, or 1 after writing the
// error text with its line to standard error.
#pragma once

#include <iosfwd>
#include <string>

namespace ScriptRunner {

// Runs the file (UTF-8 text). A file that cannot be read answers 1.
int RunFile(const std::string& path);
// Runs one expression and prints its value to the listener, as the
// listener echoes what a user types.
int RunExpression(const std::string& utf8Text);
// Runs what the stream holds as one script, echoing its value.
int RunStream(std::istream& in);

} // namespace ScriptRunner
