// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QPointer>

namespace display {

class DisplayLabel;

// Gives the display screen and its labels their accessibility interfaces: the window, named
// for what it is, and the labels a reader reads (the banner, the speech line once, the date),
// each by its caption. The speech line is a notification, which readers speak when it shows,
// described by the date.
// Idempotent; costs nothing until a reader asks.
void installAccessibility();

// Tells readers that label's caption, which they read as its name, has changed. Call only once
// the window has shown: asking whether accessibility is active starts it.
void tellReadersRenamed(DisplayLabel *label);

// Tells readers once that the speech line has shown, so that they speak it: now when
// accessibility is active, else as soon as it becomes active. An empty line is not announced.
class SpeechAnnouncement : public QAccessible::ActivationObserver
{
public:
    SpeechAnnouncement() = default;
    SpeechAnnouncement(const SpeechAnnouncement &) = delete;
    SpeechAnnouncement &operator=(const SpeechAnnouncement &) = delete;
    ~SpeechAnnouncement() override;

    // Call once the window has shown label, after its first frame: asking whether
    // accessibility is active starts it, which may block on D-Bus.
    void announce(DisplayLabel *label);

    void accessibilityActiveChanged(bool active) override;

private:
    void send();

    QPointer<DisplayLabel> mLabel;
    bool mObserving = false;
    bool mSent = false;
};

} // namespace display
