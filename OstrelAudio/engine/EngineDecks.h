#pragma once
// EngineDecks: the engine's DeckStarter and SourceCloser over the real decode path.
//
//   - A deck's decode work is a DeckLoader thread reading through the audio network thread. Dropping
//     the deck requests its stop at once; the thread is joined on the reaper pool, never on the engine
//     thread.
//   - A dropped source is closed in a task of its own on the audio network thread; nobody waits for it.
//
// The network context and the reaper pool must outlive every deck started here (the engine destroys
// the core, then waits for the reaper, then ends the network thread).
#include "OstrelAudio/engine/EngineCore.h"
#include "OstrelAudio/mix/Mixer.h"

#include <QObject>
#include <QThreadPool>

namespace ostrel {

struct EngineDecks {
    static DeckStarter starter(QObject *networkContext, QThreadPool *reaper);
    static EngineCore::SourceCloser closer(QObject *networkContext);
};

} // namespace ostrel
