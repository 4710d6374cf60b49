#pragma once
// A stand-in server run in the background for the length of one test: started with an
// argument vector (never a shell) and extra environment entries, ready once the port file it
// was told to write holds a port, and stopped (SIGTERM, then awaited) when the guard goes.
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/result.hpp"

namespace corvane::standin {

class Background {
 public:
  // `argv[0]` is the program's path. Waits up to `ready` for a port in `portFile`.
  static Result<Background> start(const std::vector<std::string>& argv,
                                  const std::vector<std::pair<std::string, std::string>>& environment,
                                  const std::filesystem::path& portFile,
                                  std::chrono::milliseconds ready = std::chrono::seconds(10));
  Background(Background&& other) noexcept;
  Background& operator=(Background&&) = delete;
  Background(const Background&) = delete;
  ~Background();

  int port() const { return port_; }
  // Stops the server now (idempotent).
  void stop();

 private:
  Background(int pid, int port) : pid_(pid), port_(port) {}
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace corvane::standin
