#include "Ostrel/remote/SpeakerMode.h"

namespace ostrel {

SpeakerMode::SpeakerMode(std::shared_ptr<KeepAwake> keepAwake) : m_keepAwake(std::move(keepAwake)) {}

SpeakerMode::~SpeakerMode() = default;

void SpeakerMode::setOn(bool on)
{
    m_isOn = on;
    if (!on) {
        ++m_period;
        m_pending = 0;
        m_holds.clear();
        return;
    }
    if (!m_holds.empty() || m_pending > 0 || !m_keepAwake)
        return;
    const int64_t period = m_period;
    const std::weak_ptr<SpeakerMode *> self = m_self;
    for (const auto kind : {KeepAwake::Kind::display, KeepAwake::Kind::idleSleep}) {
        ++m_pending;
        m_keepAwake->hold(kind, reason, [self, period](std::unique_ptr<KeepAwake::Hold> hold) {
            if (const auto alive = self.lock())
                (*alive)->granted(period, std::move(hold));
            // else: the hold (if any) goes out of scope here and is released
        });
    }
}

void SpeakerMode::granted(int64_t period, std::unique_ptr<KeepAwake::Hold> hold)
{
    if (period != m_period)
        return; // speaker mode went off meanwhile: released on return
    --m_pending;
    if (hold)
        m_holds.push_back(std::move(hold));
}

} // namespace ostrel
