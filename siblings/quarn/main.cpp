// Stand-in for Quarn, the batch dispatcher. A queued reply wins over everything; otherwise it
// keeps its jobs in files, so that separate runs see one queue. The job folder is
// $CORVANE_QUARN_JOBS, else <world>/quarn/jobs. Scripted from <world>/quarn/:
//   refuse            lines of text; a payload holding one is refused ("rejected: <text>")
//   never-finish      job ids that work leaves "running"
//   failing-collect   job ids whose collect exits 1 with a line on standard error
//   work-limit        how many jobs one "work --auto" run works at most (may be 0)
//   output/<id>       the "output" a collect of that job reports
//   hold-submit       lines of text; a payload holding one is registered as a job, and its
//                     submit then answers only once a file "release" appears beside this one
// Verbs:
//   submit-job <items...>          "submitted q-<n>" (n from 1); the last item is the payload
//   status <id>                    "queued", "running" or "done"; an unknown id: "lost"
//   work --auto | work --once      works the jobs not done, in submission order: "worked <k>"
//                                  and six batch figures
//   collect <id>                   a JSON object: "output" on its own line, then "verdict"
//   batch-feedback <id> <status> <score> <source>   "batch-feedback: recorded <id>"
//   cancel <id>                    "cancelled <id>"
//   batch-learning                 what the queue taught: "batch-learning: ..." and
//                                  "learned-work-limit: <n>"
//   cog-echo-pipeline              the self-check of the echo pipeline: "cog-echo-pipeline: ok"
//                                  and a "QUARN_RESULT_V2" block
#include <chrono>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "corvane/core/files.hpp"
#include "corvane/core/program_main.hpp"
#include "corvane/json/json.hpp"
#include "standin.hpp"

namespace {

namespace fs = std::filesystem;
namespace files = corvane::files;
namespace standin = corvane::standin;

fs::path scriptDir() { return standin::worldDirectory() / "quarn"; }

fs::path jobsDir() {
  if (const char* d = std::getenv("CORVANE_QUARN_JOBS"); d && *d) return d;
  return scriptDir() / "jobs";
}

std::vector<std::string> listFile(const std::string& name) { return files::readLines(scriptDir() / name).valueOr({}); }

bool listed(const std::string& name, const std::string& id) {
  for (const auto& line : listFile(name))
    if (line == id) return true;
  return false;
}

// One job: <jobs>/<id>.status holds the state, <jobs>/<id>.payload the payload; <jobs>/order
// lists the ids in submission order.
struct Job {
  std::string id;
  std::string status;
};

std::vector<Job> jobsInOrder() {
  std::vector<Job> jobs;
  for (const auto& id : files::readLines(jobsDir() / "order").valueOr({}))
    jobs.push_back({id, files::readText(jobsDir() / (id + ".status")).valueOr("lost")});
  return jobs;
}

// Plain writes: the runs of one test follow each other, and the state needs no flush to disk.
void writePlain(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary | std::ios::trunc) << text; }

void setStatus(const std::string& id, const std::string& status) { writePlain(jobsDir() / (id + ".status"), status); }

int submit(const std::vector<std::string>& args) {
  const std::string payload = args.size() > 1 ? args.back() : "";
  for (const auto& refusal : listFile("refuse")) {
    if (!refusal.empty() && payload.find(refusal) != std::string::npos) {
      std::cout << "rejected: " << refusal << '\n';
      return 0;
    }
  }
  const auto id = "q-" + std::to_string(jobsInOrder().size() + 1);
  (void)files::ensureDirectory(jobsDir());
  writePlain(jobsDir() / (id + ".payload"), payload);
  setStatus(id, "queued");
  std::ofstream(jobsDir() / "order", std::ios::binary | std::ios::app) << id << '\n';
  for (const auto& hold : listFile("hold-submit")) {
    if (hold.empty() || payload.find(hold) == std::string::npos) continue;
    // Polls for the test's go-ahead; a minute without it is a broken test, not a slow one.
    for (int i = 0; i < 6000 && !files::pathExists(scriptDir() / "release"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::cout << "submitted " << id << '\n';
  return 0;
}

int work(bool once) {
  long limit = once ? 1 : -1;
  if (!once) {
    const auto text = files::readText(scriptDir() / "work-limit");
    if (text) limit = std::atol(text.value().c_str());
  }
  long worked = 0;
  for (const auto& job : jobsInOrder()) {
    if (job.status == "done") continue;
    if (limit >= 0 && worked >= limit) break;
    setStatus(job.id, listed("never-finish", job.id) ? "running" : "done");
    ++worked;
  }
  std::cout << "worked " << worked << "\nbatch-groups: 1\nbatch-estimated-work: " << worked
            << "\nbatch-work-capacity: " << worked << "\nbatch-provider-calls: " << worked
            << "\nbatch-provider-failures: 0\nbatch-estimate-calls: 1\n";
  return 0;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

int collect(const std::string& id) {
  if (listed("failing-collect", id)) {
    std::cerr << "collect failed for " << id << '\n';
    return 1;
  }
  const auto status = files::readText(jobsDir() / (id + ".status"));
  if (!status || status.value() != "done") {
    std::cerr << "job " << id << " is not done\n";
    return 1;
  }
  std::string output = files::readText(scriptDir() / "output" / id).valueOr("");
  if (output.empty()) {
    const auto payload = files::readText(jobsDir() / (id + ".payload")).valueOr("");
    output = "job-id=" + id + "; role=frobbit; status=done; deliverable=" + firstLine(payload) + "; next=none";
  }
  std::string json = "{\"output\":";
  corvane::json::writeString(json, output);
  json += ",\n\"verdict\":\"Success\"}\n";
  std::cout << json;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return corvane::runProgram("quarn", argc, argv, [](const std::vector<std::string>& args) -> int {
    standin::recordCall("quarn", args);
    standin::recordProcess("quarn");
    if (auto queued = standin::nextReply("quarn")) return standin::emit(*queued);
    const std::string verb = args.empty() ? "" : args[0];
    if (verb == "submit-job") return submit(args);
    if (verb == "status" && args.size() == 2) {
      std::string status = "lost";
      for (const auto& job : jobsInOrder())
        if (job.id == args[1]) status = job.status;
      std::cout << status << '\n';
      return 0;
    }
    if (verb == "work" && args.size() == 2 && (args[1] == "--auto" || args[1] == "--once")) return work(args[1] == "--once");
    if (verb == "collect" && args.size() == 2) return collect(args[1]);
    if (verb == "batch-feedback" && args.size() == 5) {
      std::cout << "batch-feedback: recorded " << args[1] << '\n';
      return 0;
    }
    if (verb == "cancel" && args.size() == 2) {
      setStatus(args[1], "cancelled");
      std::cout << "cancelled " << args[1] << '\n';
      return 0;
    }
    if (verb == "batch-learning" && args.size() == 1) {
      long done = 0;
      const auto queue = jobsInOrder();
      for (const auto& job : queue) done += job.status == "done";
      const auto limit = files::readText(scriptDir() / "work-limit");
      std::cout << "batch-learning: " << queue.size() << " jobs seen, " << done << " done\nlearned-work-limit: "
                << (limit ? std::atol(limit.value().c_str()) : static_cast<long>(queue.size())) << '\n';
      return 0;
    }
    if (verb == "cog-echo-pipeline" && args.size() == 1) {
      std::cout << "cog-echo-pipeline: ok\nQUARN_RESULT_V2\njob-id: echo\nstatus: done\noutput: echo\n";
      return 0;
    }
    std::cerr << "usage: quarn submit-job ... | status <id> | work --auto|--once | collect <id> | "
                 "batch-feedback <id> <status> <score> <source> | cancel <id> | batch-learning | cog-echo-pipeline\n";
    return 2;
  });
}
