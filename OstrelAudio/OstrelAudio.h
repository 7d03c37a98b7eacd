#pragma once
// OstrelAudio: the module's umbrella header. It grows with the module's public headers.
#include "OstrelAudio/AudioContainer.h"
#include "OstrelAudio/AudioEngineEvent.h"
#include "OstrelAudio/AudioFailure.h"
#include "OstrelAudio/AudioItem.h"
#include "OstrelAudio/AudioItemDiagnostic.h"
#include "OstrelAudio/AudioItemToken.h"
#include "OstrelAudio/AudioNetworkThread.h"
#include "OstrelAudio/AudioReadError.h"
#include "OstrelAudio/ByteReading.h"
#include "OstrelAudio/DeckBuffer.h"
#include "OstrelAudio/DeckLoader.h"
#include "OstrelAudio/FileStreamPacketSource.h"
#include "OstrelAudio/MP4Box.h"
#include "OstrelAudio/MP4Movie.h"
#include "OstrelAudio/MP4PacketSource.h"
#include "OstrelAudio/PacketSource.h"
#include "OstrelAudio/ReadAbandoned.h"
#include "OstrelAudio/ReadAheadCache.h"
#include "OstrelAudio/Resampler.h"
#include "OstrelAudio/SequentialReader.h"
#include "OstrelAudio/TrackDecoder.h"
namespace ostrel {
// The module's name as it appears in diagnostics.
const char *AudioModuleName();
}
