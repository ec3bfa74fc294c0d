/*
 * Runs one command of the zpf tool and turns its outcome into the process exit code. RunZpf wraps
 * RunCommand, which checks the argument count and hands over to New, Check, Dump or Build. Results
 * go to console.out and error messages to console.err, so redirected output holds only the result.
 * Profile files are reached through the FileStore passed in, while the JSON input is read directly
 * from a stream.
 */
#include "zpf_cli.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>

#include "profile_inspect.h"
#include "profile_json.h"
#include "profile_listing.h"
#include "profiles/profile_file.h"

namespace zentaric::zpf {

// Printed to standard output for --help and to the error stream after a usage error. The exit
// codes and the 16448 bytes are plain text here, so a change to the constants behind them has to
// be repeated by hand.
std::string UsageText() {
  return "usage: zpf COMMAND ...\n"
         "\n"
         "  zpf new FILE              write a new default profile file\n"
         "  zpf check FILE            one line: is FILE a valid profile file?\n"
         "  zpf dump FILE             list the header, the assignments that differ from\n"
         "                            a new profile, and the macros\n"
         "  zpf dump --json FILE      the same as JSON (UTF-8)\n"
         "  zpf build JSON OUT        write the profile that JSON describes to OUT\n"
         "                            (JSON may be - for standard input); OUT is\n"
         "                            replaced only when the whole input is valid\n"
         "  zpf --help                this text\n"
         "\n"
         "exit codes:\n"
         "  0  success; check: the file is valid\n"
         "  1  the profile file is missing, shorter than 16448 bytes, shorter than its\n"
         "     header's total size, or 4 GiB or larger\n"
         "  2  the profile file's header fails a check (the message names it)\n"
         "  3  the profile file cannot be opened for reading and writing\n"
         "  4  usage error\n"
         "  5  build: the JSON is malformed or holds a value a profile cannot take\n"
         "  6  build: the JSON input cannot be read\n"
         "  7  new/build: the profile file cannot be written\n"
         "  8  out of memory: the profile file or the JSON does not fit\n";
}

namespace {

// Returns the exit code so that a caller can report the problem and leave in one statement.
int Usage(Console& console, const std::string& problem) {
  console.err << "zpf: " << problem << "\n" << UsageText();
  return kExitUsage;
}

// The scratch profile only serves as the working copy the call asks for; it is dropped on return,
// and the file is the result.
int New(const std::filesystem::path& path, FileStore& files, Console& console) {
  WorkingProfile scratch;
  if (!CreateDefaultProfile(path, false, 0, scratch, files)) {
    console.err << "zpf: " << PathText(path) << ": cannot be written\n";
    return kExitWriteFailed;
  }
  return kExitOk;
}

// The verdict is the answer asked for, so it goes to standard output even when the file is
// invalid; the exit code tells the cases apart.
int Check(const std::filesystem::path& path, FileStore& files, Console& console) {
  const FileVerdict v = InspectProfileFile(path, files);
  console.out << PathText(path) << ": " << v.text << "\n";
  return v.code;
}

// The inspection comes first because it tells the failures apart, each with its own text and exit
// code, where ReadProfileFile gives only true or false.
int Dump(const std::filesystem::path& path, bool asJson, FileStore& files, Console& console) {
  const FileVerdict v = InspectProfileFile(path, files);
  if (!v.Valid()) {
    console.err << "zpf: " << PathText(path) << ": " << v.text << "\n";
    return v.code;
  }
  // Read the way the program imports a profile, so the listing shows what it would load.
  WorkingProfile profile;
  // This opens the file a second time, so it can still fail after a good verdict, for instance
  // when the file was removed in between.
  if (!ReadProfileFile(path, profile, files)) {
    console.err << "zpf: " << PathText(path) << ": cannot be read\n";
    return kExitCannotOpen;
  }
  console.out << (asJson ? DumpJson(profile) : DumpListing(profile));
  return kExitOk;
}

// Empty input counts as read and returns true; the JSON parser then rejects it, so it ends with
// exit code 5 and not 6.
bool ReadInput(const std::string& name, Console& console, std::string& text) {
  if (name == "-") {
    text.assign(std::istreambuf_iterator<char>(console.in), std::istreambuf_iterator<char>());
    return !console.in.bad();
  }
  const auto path = PathFromUtf8(name);
  // With an error code the folder test does not throw. A path that does not exist is simply no
  // folder, and opening it below reports the failure.
  std::error_code ec;
  // A folder opens as a stream on some systems and then reads as empty JSON.
  if (std::filesystem::is_directory(path, ec)) return false;
  // Binary mode hands the parser the bytes as stored; text mode on Windows would convert line ends
  // and stop at a Ctrl-Z.
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// Each stage has its own exit code: 6 when the input cannot be read, 5 when it does not describe a
// profile, 7 when the result cannot be written.
int Build(const std::string& input, const std::filesystem::path& out, FileStore& files, Console& console) {
  std::string text;
  if (!ReadInput(input, console, text)) {
    console.err << "zpf: " << input << ": cannot be read\n";
    return kExitCannotReadInput;
  }
  WorkingProfile profile;
  std::string error;
  // OUT is not touched until the whole input has been taken in.
  if (!ProfileFromJson(text, profile, error)) {
    // The error text already names the place of the fault, such as "macros[2].id", so only the
    // input's name is put in front.
    console.err << "zpf: " << input << ": " << error << "\n";
    return kExitBadJson;
  }
  if (!WriteProfileFile(out, profile, files)) {
    console.err << "zpf: " << PathText(out) << ": cannot be written\n";
    return kExitWriteFailed;
  }
  return kExitOk;
}

int RunCommand(const std::vector<std::string>& args, FileStore& files, Console& console) {
  // The arguments start with the command itself, without the program name, so args[0] may be read
  // only after this check.
  if (args.empty()) return Usage(console, "no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    console.out << UsageText();
    return kExitOk;
  }
  if (command == "new" || command == "check") {
    if (args.size() != 2) return Usage(console, command + " takes one FILE");
    const auto path = PathFromUtf8(args[1]);
    return command == "new" ? New(path, files, console) : Check(path, files, console);
  }
  if (command == "dump") {
    bool asJson = false;
    std::vector<std::string> operands;
    // --json may stand before or after FILE. Anything else counts as an operand, so a mistyped
    // option next to a FILE makes two operands and ends as a usage error.
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--json") {
        asJson = true;
      } else {
        operands.push_back(args[i]);
      }
    }
    if (operands.size() != 1) return Usage(console, "dump takes one FILE");
    return Dump(PathFromUtf8(operands[0]), asJson, files, console);
  }
  if (command == "build") {
    if (args.size() != 3) return Usage(console, "build takes JSON and OUT");
    return Build(args[1], PathFromUtf8(args[2]), files, console);
  }
  return Usage(console, "unknown command \"" + command + "\"");
}

}  // namespace

// The one place where running out of memory is caught, so the commands need no handling of their
// own. Other exceptions pass on to the caller.
int RunZpf(const std::vector<std::string>& args, FileStore& files, Console console) {
  try {
    return RunCommand(args, files, console);
  } catch (const std::bad_alloc&) {
    // A JSON input of gigabytes, say: report it like a profile too big to hold.
    console.err << "zpf: out of memory\n";
    return kExitOutOfMemory;
  }
}

}  // namespace zentaric::zpf
