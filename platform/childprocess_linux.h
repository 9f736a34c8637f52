// SPDX-License-Identifier: MIT
// Work that a file system may hold for good, done in a child process: a thread stuck in a file
// system that never answers can be neither killed nor left behind (the process could not end),
// a child process can. Linux only, for the platform layer's own use.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

struct ChildDeadline
{
    std::chrono::steady_clock::time_point at;
    QString key; // what the work reads, for calls that follow one the deadline cut short
};

// Runs work in a child process of its own, which writes what it finds to the descriptor it is
// given, the only one open in the child besides the standard three, and ends when work returns
// (or sooner, by _exit). take gets the bytes in the order written, as they come, and returns false
// to stop reading. work may use only what stays sound in the child of a process with threads:
// system calls, and malloc, which glibc keeps usable across fork.
// Returns 0 once take stopped reading, or the child closed its end and ended by itself with exit
// status 0, and ECANCELED when it ended otherwise (killed, or failing), having sent part of its
// answer at most; the error number when no child could be started. Without a
// deadline this waits as long as the child does. With one it returns ETIMEDOUT once the deadline
// has passed, and the child is left behind, holding nothing of the process's: it goes on until
// it is done (and then finds no one to read its answer) or the thread that started it ends.
// While it runs, a call with the same key fails at once with ETIMEDOUT: a file whose read waits
// in the kernel holds every later read of it.
[[nodiscard]] int readFromChild(const std::function<void(int out)> &work,
    const std::function<bool(QByteArrayView bytes)> &take,
    const std::optional<ChildDeadline> &deadline = std::nullopt);

} // namespace platform
