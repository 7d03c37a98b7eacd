#pragma once
// Reading the server's answers into Wire records (simdjson on-demand, straight into the records).
//
// Every function fails with ServerError::other when the body does not read by the rules of Wire.h;
// nothing partial is returned. Pure functions of the bytes: any thread (the client runs the large
// ones on the worker pool).
#include "OstrelJellyfin/Wire.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <optional>

namespace ostrel::Wire {

// Reads an item page, handing each item to onItem in the list's order: the page's outer structure is
// walked in place (noting where each item lies) and the items are then read in runs of neighbours of
// about 64 KB, one pass of the parser each, so the reader's memory follows a run, not the page, and a
// large page is never held twice. Returns the page's totalRecordCount. Throws ServerError::other when
// any part of the body does not read, also after some items were handed over: the caller then drops
// what it got. With onCount, onCount is told how many items the page's lists hold (not
// totalRecordCount) before the first item is read, so a caller can make room for them.
std::optional<int64_t> forEachItem(const QByteArray &body, const std::function<void(Item &&)> &onItem,
                                   const std::function<void(std::size_t)> &onCount = {});

Items decodeItems(const QByteArray &body);
PublicInfo decodePublicInfo(const QByteArray &body);
QuickConnect decodeQuickConnect(const QByteArray &body);
AuthResult decodeAuthResult(const QByteArray &body);
UserData decodeUserData(const QByteArray &body);
LyricsResponse decodeLyrics(const QByteArray &body);
PlaylistCreated decodePlaylistCreated(const QByteArray &body);

// The key rule: the server key with its first letter lower-cased equals the record key.
bool wireKeyMatches(std::string_view serverKey, std::string_view recordKey) noexcept;

} // namespace ostrel::Wire
