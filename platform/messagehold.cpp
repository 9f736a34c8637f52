// SPDX-License-Identifier: MIT
#include "platform.h"

#include <deque>
#include <mutex>

namespace platform {

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

// What the handler keeps; messages arrive from the picture decode's thread too.
struct MessageHold
{
    std::mutex mutex;
    std::deque<HeldMessage> messages;
    QtMessageHandler previous = nullptr;
};

// Enough for the cause of a failed start (the display that cannot be reached, the plugin that
// does not load), bounded however much a damaged picture makes Qt say.
constexpr std::size_t heldMessageCount = 8;
constexpr qsizetype heldMessageLength = 1000;

MessageHold &messageHold()
{
    static MessageHold hold;
    return hold;
}

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    MessageHold &hold = messageHold();
    const std::lock_guard lock(hold.mutex);
    if (type != QtFatalMsg) {
        if (hold.messages.size() == heldMessageCount)
            hold.messages.pop_front();
        hold.messages.push_back(
            { type, QByteArray(context.category), text.left(heldMessageLength) });
        return;
    }
    for (const HeldMessage &message : hold.messages) {
        const QMessageLogContext heldContext(nullptr, 0, nullptr,
            message.category.isNull() ? nullptr : message.category.constData());
        hold.previous(message.type, heldContext, message.text);
    }
    hold.previous(type, context, text);
}

} // namespace

void holdMessagesBack()
{
    MessageHold &hold = messageHold();
    const std::lock_guard lock(hold.mutex);
    hold.previous = qInstallMessageHandler(holdMessage);
}

} // namespace platform
