// profile_lock.h - the exclusive lock a settings-file writer takes, waited for
// a bounded time: a stopped or hung process that holds it makes other
// writers fail after a while instead of hanging with it.
#pragma once

#include <chrono>

namespace win16::kernel::profile {

// How long a writer waits for another writer's lock before its write fails.
constexpr std::chrono::milliseconds kDefaultLockWait{2000};

std::chrono::milliseconds lock_wait();
// Changes the wait for this process (tests shorten or lengthen it).
void set_lock_wait(std::chrono::milliseconds wait);

// Takes an exclusive flock on fd, waiting at most lock_wait() while another
// open file holds it. False when the time ran out or flock failed otherwise.
bool lock_exclusive(int fd);

}  // namespace win16::kernel::profile
