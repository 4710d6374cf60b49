#pragma once
// What the stand-ins share. A stand-in is scripted from its world folder, which is
// $CORVANE_STANDIN_WORLD, else "standin-world" beside the stand-in's own program:
//   <world>/<program>/replies/   a queue of replies: files taken in name order, each used once
//                                (moved to replies/used/); a reply file holds the standard
//                                output, verbatim, and optionally "<name>.err" and "<name>.code"
//                                beside it; a "<name>.stdin" file beside it asks the stand-in to
//                                copy its standard input to its standard output first
//   <world>/<program>/rules/<rule>/   a reply rule: its "when" file holds three lines, a verb,
//                                a profile and a text the payload must hold; its replies are
//                                the other files (optional "<name>.code" beside each), used in
//                                name order, the last one again once all are used
//   <world>/programs.map         "name=path" lines (the resolver's map)
// Every argument vector a stand-in receives is appended, as one tab-separated line, to the
// file named by $CORVANE_STANDIN_LOG (when set).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::standin {

struct Reply {
  std::string out;
  std::string err;
  int code = 0;
  bool echoStdin = false;
};

std::filesystem::path worldDirectory();
// Appends "<program>\t<arg>\t<arg>..." to the argument log; a backslash, tabs and line ends
// inside an argument are written as \\, \t, \n and \r so that one call stays one line and reads
// back unchanged.
void recordCall(const std::string& program, const std::vector<std::string>& args);
// When $CORVANE_STANDIN_PROCESS_LOG names a file, appends "<program>\tcwd=<folder>\tfds=<fd>=<what
// it refers to>,..." to it: the run's working folder and its open descriptors (a socket reads
// "socket:[<inode>]"), so tests can see what a parent let its children inherit.
void recordProcess(const std::string& program);
// Takes the next scripted reply for `program`, or nothing when the queue is empty.
std::optional<Reply> nextReply(const std::string& program);
// The reply of the first rule, in rule-name order, whose verb and profile equal the given ones
// and whose text occurs in the payload; nothing when no rule matches.
std::optional<Reply> ruleReply(const std::string& program, const std::string& verb, const std::string& profile,
                               const std::string& payload);
// Reads a "name=path" map ("#" comments and blank lines skipped).
std::vector<std::pair<std::string, std::string>> readNameMap(const std::filesystem::path& file);
// Prints the reply and returns its exit code.
int emit(const Reply& reply);
// The whole behaviour of a scripted stand-in: records the call, then answers with the next
// queued reply; with none left it says so on standard error and exits 1.
int answerFromQueue(const std::string& program, const std::vector<std::string>& args);

}  // namespace corvane::standin
