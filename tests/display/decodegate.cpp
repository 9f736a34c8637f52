// SPDX-License-Identifier: MIT
#include "decodegate.h"

#include <QHash>
#include <QSet>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testpictures {

struct DecodeGate::State
{
    // Guards every field below; the decode threads and the test both use them.
    std::mutex mutex;
    std::condition_variable changed;
    QSet<QString> held;
    // Counts every decode that ever came and never falls, unlike waiting, which drops as decodes
    // pass.
    QHash<QString, int> arrived;
    QHash<QString, int> waiting;
    bool open = false;
};

DecodeGate::DecodeGate()
    : mState(std::make_shared<State>())
{ }

picture::DecodeHold DecodeGate::decodeHold() const
{
    // The hold shares the state: a decode still waiting when the gate goes finds it there.
    return [state = mState](const QString &path) {
        // Only the file name counts, so pictures of the same name in different folders are held
        // together.
        const QString name = path.section(u'/', -1);
        std::unique_lock lock(state->mutex);
        ++state->arrived[name];
        ++state->waiting[name];
        // Wakes waitForArrivals() before this thread may block itself.
        state->changed.notify_all();
        // Waiting releases the mutex, so letGo() and the destructor can get in to change what the
        // condition reads.
        state->changed.wait(lock, [&] { return state->open || !state->held.contains(name); });
        --state->waiting[name];
        state->changed.notify_all();
    };
}

DecodeGate::~DecodeGate()
{
    const std::lock_guard lock(mState->mutex);
    // open outweighs held and stays set, so a decode that arrives after the gate's end passes too.
    mState->open = true;
    mState->changed.notify_all();
}

void DecodeGate::hold(const QString &fileName)
{
    const std::lock_guard lock(mState->mutex);
    mState->held.insert(fileName);
}

void DecodeGate::letGo(const QString &fileName)
{
    const std::lock_guard lock(mState->mutex);
    // Names are a set: one letGo() undoes any number of hold() calls.
    mState->held.remove(fileName);
    mState->changed.notify_all();
}

bool DecodeGate::waitForArrivals(const QString &fileName, int count, int timeoutMs)
{
    std::unique_lock lock(mState->mutex);
    return mState->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return mState->arrived.value(fileName) >= count; });
}

bool DecodeGate::waitForDepartures(const QString &fileName, int timeoutMs)
{
    std::unique_lock lock(mState->mutex);
    // True at once if no decode has come yet, so wait for the arrival first.
    return mState->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [&] { return mState->waiting.value(fileName) == 0; });
}

} // namespace testpictures
