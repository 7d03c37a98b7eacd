#pragma once
// ServerAddress: turns the address a person types on the sign-in page into the server URL the client
// is built on, choosing plain http only for local hosts. Pure functions; any thread.
//
// Differences from a naive reading of the typed text, on purpose:
// - The network stack reads an IPv4 host in forms other than four plain decimal numbers: "010.0.0.1"
//   is 8.0.0.1 (octal), "167772161" is 10.0.0.1, "0x0a.0.0.1" is 10.0.0.1. Plain http is chosen only
//   when the host as typed is local AND the address the URL really names (the host as QUrl
//   canonicalises it, which is what the connection uses) is local too. `isLocalHost` refuses
//   decimal pieces with leading zeros for the same reason.
// - QUrl writes scheme and host in lower case ("HTTP://NAS.local" becomes "http://nas.local"); both
//   are case-insensitive, so the address means the same. Path, port and the rest keep what was typed.
#include <QString>
#include <QUrl>
#include <optional>

namespace ostrel::ServerAddress {

// The server URL for a typed address, or none when the text is not a usable http(s) address.
// Steps: trim white space and line breaks (empty gives none); a text without "://" gets "http://"
// when its host is local, else "https://"; the scheme must be http or https and a host must be
// present; user, password, query and fragment are removed; trailing "/" of the path are removed;
// the port stays as typed.
std::optional<QUrl> normalize(const QString &text);

// Whether plain http is allowed for this (already lower-cased) host name: a one-word name,
// "localhost", "127.0.0.1", "::1", a name ending in ".local", or a private IPv4 address written as four
// plain decimal numbers 0 to 255 (10.x.x.x, 192.168.x.x, 172.16.x.x to 172.31.x.x).
bool isLocalHost(const QString &host);

} // namespace ostrel::ServerAddress
