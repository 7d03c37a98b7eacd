#pragma once
// OstrelPaneHold: width decisions frozen while the window is being live-resized, so layouts do not
// flicker between forms while the user drags an edge back and forth across a threshold.
//
// Every threshold decision goes through decide(), which records its answer in the scope's memo. When a
// live resize starts, the scope copies the memo's answers into `held`; decide() then returns the held
// answer of a kind whatever the width, until the resize ends and `held` is emptied. A kind first asked
// during a resize follows the width. Two values are equal when their held answers are equal and they
// share the same memo object (identity), so answers recorded in the memo never count as a change.
//
// PaneHoldScope owns one memo and the held answers of one scope (the window root, the shell and every
// fold reader have their own). Main thread only.
#include <QMetaType>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>

namespace ostrel {

class OstrelPaneHold {
    Q_GADGET
    QML_VALUE_TYPE(ostrelPaneHold)
    Q_PROPERTY(bool isHolding READ isHolding CONSTANT)

public:
    enum class Decision { shell, panes, pinned };
    Q_ENUM(Decision)

    static constexpr double wideThreshold = 800;
    static constexpr double pinnedThreshold = 720;

    struct Memo {
        std::map<Decision, bool> last; // the most recent answer of each kind
    };
    using Answers = std::map<Decision, bool>;

    OstrelPaneHold() = default;
    OstrelPaneHold(Answers held, std::shared_ptr<Memo> memo) : m_held(std::move(held)), m_memo(std::move(memo)) {}

    // The held answer of the kind, else whether width >= threshold; recorded as the kind's last answer.
    bool decide(Decision kind, double width, double threshold) const;

    Q_INVOKABLE bool decide(int kind, double width, double threshold) const
    {
        return decide(static_cast<Decision>(kind), width, threshold);
    }
    // decide() with the kind pinned and the threshold 720.
    Q_INVOKABLE bool decidePinned(double width) const { return decide(Decision::pinned, width, pinnedThreshold); }

    const Answers &held() const { return m_held; }
    const std::shared_ptr<Memo> &memo() const { return m_memo; }
    bool isHolding() const { return !m_held.empty(); }

    bool operator==(const OstrelPaneHold &other) const { return m_held == other.m_held && m_memo == other.m_memo; }

    // Reports the start and end of each live resize when set (none by default).
    static std::function<void(const QString &)> &log();

private:
    Answers m_held;
    std::shared_ptr<Memo> m_memo = std::make_shared<Memo>();
};

// Text form of held answers for the log: "{shell: true, panes: false}".
QString describe(const OstrelPaneHold::Answers &answers);

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::OstrelPaneHold)
