#pragma once
// MusicServer: the operations of a signed-in session on the media server, as the sum of six slices
// cut by who uses them:
//   LibraryReads     library pages, home feed, radio pools, search, artwork   (LibraryReads.h)
//   LibraryWrites    favourites and playlist edits                            (LibraryWrites.h)
//   AudioDelivery    playback plans and download requests                     (AudioDelivery.h)
//   PlayReports      session reports and played marks                         (PlayReports.h)
//   MixesAndLyrics   instant mixes and lyrics                                 (MixesAndLyrics.h)
//   ServerIdentity   the server's name and id, the stored play-on key         (ServerIdentity.h)
// Everything outside the server client talks to the server only through these and never sees the
// server's wire types. Code that needs one slice takes that slice, so a test's fake implements only
// it; JellyfinServer implements them all. A new operation is declared in its slice and in
// JellyfinServer, nowhere else.
//
// Contract, for every operation of every slice:
// - Lifecycle: one server object per signed-in account, made by the application model; it is
//   immutable, so any number of operations may run at once on one object. When the account changes,
//   the old object is dropped and a new one made; tasks still running keep what they need alive.
// - Thread: call from a thread that runs a Qt event loop (the main thread for library work). Each
//   task completes on the thread that called the operation; large answers are decoded on the worker
//   pool in between.
// - Errors: every operation but artworkRequest is a QCoro::Task that fails only with ServerError,
//   or with CancellationError when it was cancelled. An operation that needs the signed-in user
//   fails with ServerError::unauthorized before sending anything when the object has no user id.
//   No operation returns a partial result; an optional result is absent (not an error) when there is
//   nothing to return.
// - Cancellation: cancelling `token` aborts the operation's requests and the decoding of their
//   answers; the operation then ends with CancellationError (as the audio sources do), never with a
//   ServerError and never with a value. An operation that sends nothing may still complete.
// - Arguments are taken by value: a caller may drop its copies right after the call.
#include "OstrelServer/AudioDelivery.h"
#include "OstrelServer/LibraryReads.h"
#include "OstrelServer/LibraryWrites.h"
#include "OstrelServer/MixesAndLyrics.h"
#include "OstrelServer/PlayReports.h"
#include "OstrelServer/ServerIdentity.h"

#include <memory>

namespace ostrel {

// The slices are virtual bases, so a fake may put together slice implementations of its own
// (tests/support/ScriptedMusicServer.h) under one MusicServer.
class MusicServer : public virtual LibraryReads,
                    public virtual LibraryWrites,
                    public virtual AudioDelivery,
                    public virtual PlayReports,
                    public virtual MixesAndLyrics,
                    public virtual ServerIdentity {
public:
    // The same server for loads nobody waits on yet (the home page refreshing itself): the same
    // operations on the same account, whose requests leave after those of the pages the person
    // opens. None when the server makes no such difference (inBackground then gives the server).
    virtual std::shared_ptr<MusicServer> backgroundServer() const { return nullptr; }
};

// server's background face (MusicServer::backgroundServer), else server itself; none for none.
std::shared_ptr<MusicServer> inBackground(const std::shared_ptr<MusicServer> &server);

} // namespace ostrel
