/*
 * Turns typed text into a server URL and picks its scheme. A text without a scheme is first parsed
 * as http to find its host, which is then judged twice, as typed and as QUrl reads it; both must
 * pass isLocalHost() for http to stay. The text is then parsed anew and stripped down to scheme,
 * host, port and path. Nothing is stored between calls.
 */
#include "OstrelCore/values/ServerAddress.h"

#include <QStringList>
#include <array>

namespace ostrel::ServerAddress {
namespace {

// A piece of a dotted IPv4 address: a plain decimal number 0 to 255, without a sign, without
// leading zeros (the network stack would read "010" as octal 8).
std::optional<int> ipv4Piece(const QString &piece)
{
    // At most three digits keeps toInt() far from overflow; an empty piece comes from hosts such
    // as "10..0.1".
    if (piece.isEmpty() || piece.size() > 3)
        return std::nullopt;
    for (const QChar c : piece) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    if (piece.size() > 1 && piece.front() == u'0')
        return std::nullopt;
    const int value = piece.toInt();
    if (value > 255)
        return std::nullopt;
    return value;
}

// The host exactly as typed in "http://" + text: the authority up to the first "/", "?" or "#",
// without user information, without the port, without IPv6 brackets.
QString typedHost(const QString &url)
{
    const qsizetype authorityStart = url.indexOf(u"://") + 3;
    qsizetype authorityEnd = url.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = url.indexOf(stop, authorityStart);
        if (at >= 0 && at < authorityEnd)
            authorityEnd = at;
    }
    QString authority = url.mid(authorityStart, authorityEnd - authorityStart);
    // The last "@" ends the user information, so an earlier one cannot be taken for the start of
    // the host.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    // Brackets are handled before the port, since an IPv6 address has colons itself: "[::1]:8096"
    // gives "::1".
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        return close < 0 ? authority.mid(1) : authority.mid(1, close - 1);
    }
    const qsizetype colon = authority.indexOf(u':');
    return colon < 0 ? authority : authority.left(colon);
}

} // namespace

bool isLocalHost(const QString &host)
{
    // An IPv6 address need not have a dot either, so the colon test keeps it from passing as a
    // one-word name.
    if (!host.contains(u'.') && !host.contains(u':'))
        return true;
    if (host == u"localhost" || host == u"127.0.0.1" || host == u"::1" || host.endsWith(u".local"))
        return true;
    const QStringList pieces = host.split(u'.', Qt::KeepEmptyParts);
    if (pieces.size() != 4)
        return false;
    std::array<int, 4> numbers{};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> number = ipv4Piece(pieces[i]);
        if (!number)
            return false;
        numbers[static_cast<std::size_t>(i)] = *number;
    }
    const bool isTen = numbers[0] == 10;
    const bool is192168 = numbers[0] == 192 && numbers[1] == 168;
    const bool is172Private = numbers[0] == 172 && numbers[1] >= 16 && numbers[1] <= 31;
    return isTen || is192168 || is172Private;
}

std::optional<QUrl> normalize(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    QString candidate = trimmed;
    if (!trimmed.contains(u"://")) {
        const QString probeText = QStringLiteral("http://") + trimmed;
        const QUrl probe(probeText, QUrl::StrictMode);
        if (!probe.isValid() || probe.host().isEmpty())
            return std::nullopt;
        // The host as typed, and the address QUrl (and so the connection) really uses.
        const bool typedIsLocal = isLocalHost(typedHost(probeText).toLower());
        const bool usedIsLocal = isLocalHost(probe.host().toLower());
        candidate = ((typedIsLocal && usedIsLocal) ? QStringLiteral("http://") : QStringLiteral("https://")) + trimmed;
    }

    QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;

    url.setUserInfo(QString());
    url.setQuery(QString());
    url.setFragment(QString());
    // The encoded form keeps an escaped slash as %2F, so just real separators are cut:
    // "/jellyfin//" becomes "/jellyfin", and "/" becomes empty.
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path, QUrl::StrictMode);
    // setPath() in strict mode can leave the URL invalid, so it is checked again.
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace ostrel::ServerAddress
