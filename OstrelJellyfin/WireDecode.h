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

// Reads an item page, handing each item to onItem as soon as it is read: the page's outer structure
// is walked in place and each item read on its own, so the reader's memory follows the largest item,
// not the page, and a large page is never held twice. Returns the page's totalRecordCount. Throws ServerError::other when any part of the
// body does not read, also after some items were handed over: the caller then drops what it got.
// With onCount, the page's structure is walked first and onCount is told how many items its list
// holds (not totalRecordCount) before the first item is read, so a caller can make room for them.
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
