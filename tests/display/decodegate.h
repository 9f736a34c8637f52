// SPDX-License-Identifier: MIT
// Holds picture decodes back, as a file system that stops answering would, and lets them go
// when the test says.
#pragma once

#include "pictureload.h"

#include <QString>

#include <memory>

namespace testpictures {

// While it lives, each decode given its decodeHold() whose picture's file name is held waits
// until it is let go; the others go on. Its end lets every decode go, so none outlives the test
// held.
class DecodeGate
{
public:
    DecodeGate();
    ~DecodeGate();
    DecodeGate(const DecodeGate &) = delete;
    DecodeGate &operator=(const DecodeGate &) = delete;

    // For the decodes to be held here.
    [[nodiscard]] picture::DecodeHold decodeHold() const;

    void hold(const QString &fileName);
    void letGo(const QString &fileName);

    // Waits until as many decodes of the picture have come to the gate, at most timeoutMs.
    [[nodiscard]] bool waitForArrivals(const QString &fileName, int count, int timeoutMs = 5000);

    // Waits until every decode of the picture that came to the gate has gone through it.
    [[nodiscard]] bool waitForDepartures(const QString &fileName, int timeoutMs = 5000);

private:
    struct State;
    std::shared_ptr<State> mState;
};

} // namespace testpictures
