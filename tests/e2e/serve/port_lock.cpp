// The connector's port is one per machine: every program that runs `serve` on it for a test or
// a benchmark (in any checkout) takes this lock first, for as long as it may listen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

class PortLock : public ::testing::Environment {
 public:
  void SetUp() override {
    fd_ = ::open("/tmp/corvane-connector-port.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd_, 0);
    int rc;
    while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    ASSERT_EQ(rc, 0);
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_ = -1;
};

[[maybe_unused]] ::testing::Environment* const kPortLock = ::testing::AddGlobalTestEnvironment(new PortLock);

}  // namespace
