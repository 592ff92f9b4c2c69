// SPDX-License-Identifier: LGPL-2.1-or-later
// Holds SIGPIPE back for the calling thread while it lives, so that a write
// to a pipe or socket whose reader has gone fails with EPIPE instead of
// ending the host process. A SIGPIPE raised meanwhile is taken off again;
// one that was already pending for the host stays pending.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace quilvane::platform {

class NoSigpipe {
  public:
    NoSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
    }
    ~NoSigpipe() {
        if (!blocked_) return;
        if (!wasPending_) {
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                timespec now{0, 0};
                sigtimedwait(&pipe_, nullptr, &now);
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    NoSigpipe(const NoSigpipe&) = delete;
    NoSigpipe& operator=(const NoSigpipe&) = delete;

  private:
    sigset_t pipe_;
    sigset_t previous_;
    bool wasPending_ = false;
    bool blocked_ = false;
};

}  // namespace quilvane::platform
