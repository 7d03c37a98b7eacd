#pragma once
// DetailSource: where an album, artist or playlist page reads its data.
//   something downloaded + online  -> storeFull (every stored track)
//   something downloaded + offline -> storeHeld (tracks on disk only)
//   nothing downloaded             -> server
namespace ostrel {

enum class DetailSource { storeFull, storeHeld, server };

constexpr DetailSource chooseDetailSource(bool somethingDownloaded, bool online)
{
    if (!somethingDownloaded)
        return DetailSource::server;
    return online ? DetailSource::storeFull : DetailSource::storeHeld;
}

} // namespace ostrel
