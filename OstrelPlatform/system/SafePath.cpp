/*
 * Checks outside text against the rules for one file name and joins it to a folder only when it
 * passes.
 */
#include "OstrelPlatform/system/SafePath.h"

#include <QByteArrayView>

namespace ostrel {

namespace {

constexpr std::size_t maxComponentBytes = 255;

} // namespace

bool isSafePathComponent(std::string_view component)
{
    if (component.empty() || component.size() > maxComponentBytes)
        return false;
    if (component == "." || component == "..")
        return false;
    for (const char c : component) {
        // char may be signed: without the cast, the bytes of "é" would be negative, compare below
        // 0x20 and be refused as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    // Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
    return QByteArrayView(component.data(), static_cast<qsizetype>(component.size())).isValidUtf8();
}

std::optional<QString> joinSafePathComponent(const QString &folder, std::string_view component)
{
    if (!isSafePathComponent(component))
        return std::nullopt;
    QString base = folder;
    // "/music" and "/music/" both give "/music/a.mp3".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QString::fromUtf8(component.data(), static_cast<qsizetype>(component.size()));
}

} // namespace ostrel
