#pragma once
// SpeakerMode: keeps this computer awake while it is offered as a player in speaker mode. While on it
// holds two keep-awake holds, the display's and idle sleep's (KeepAwake), asked for in that order.
//
// setOn(true) asks for both unless a hold is held or asked for already, so switching it on twice holds
// two, not four, and a hold that was refused is not asked for again until speaker mode went off and on.
// setOn(false) releases every hold at once; an answer that arrives after that (or after the next
// setOn(true), for a request of an earlier period) is released as soon as it arrives. Refusals are
// silent. Destroying it releases what it holds.
//
// Main thread.
#include "OstrelPlatform/system/KeepAwake.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ostrel {

class SpeakerMode {
public:
    // The reason the desktop shows next to the application's name.
    inline static const QString reason = QStringLiteral("Speaker mode");

    explicit SpeakerMode(std::shared_ptr<KeepAwake> keepAwake);
    ~SpeakerMode();

    SpeakerMode(const SpeakerMode &) = delete;
    SpeakerMode &operator=(const SpeakerMode &) = delete;

    bool isOn() const { return m_isOn; }
    void setOn(bool on);

    // Holds granted and kept now.
    std::size_t heldCount() const { return m_holds.size(); }
    // Requests sent and not answered yet (for this period of being on).
    int pendingCount() const { return m_pending; }

private:
    void granted(int64_t period, std::unique_ptr<KeepAwake::Hold> hold);

    std::shared_ptr<KeepAwake> m_keepAwake;
    bool m_isOn = false;
    // Each switch-off starts a new period; answers of an earlier one are released on arrival.
    int64_t m_period = 0;
    int m_pending = 0;
    std::vector<std::unique_ptr<KeepAwake::Hold>> m_holds;
    std::shared_ptr<SpeakerMode *> m_self = std::make_shared<SpeakerMode *>(this); // answers see it go
};

} // namespace ostrel
