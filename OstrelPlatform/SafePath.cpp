/*
 * Checks that a byte string can stand as a single path component and appends it to a folder.
 * joinSafePathComponent first asks isSafePathComponent, which refuses bad lengths, dot names,
 * slashes and control bytes before the UTF-8 check, so the conversion to QString never meets
 * malformed bytes.
 */
#include "OstrelPlatform/SafePath.h"

namespace ostrel {

namespace {

// Counted in bytes, not characters: 128 two-byte letters make 256 bytes and are refused.
constexpr std::size_t maxComponentBytes = 255;

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // Must come before the loop below, which would otherwise read past the end of a sequence
        // that is cut short.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // For example, C0 AF decodes to 0x2F, a slash; that is below 0x80, so the two-byte form is
        // refused.
        const bool overlong = (length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800)
            || (length == 4 && codePoint < 0x10000);
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (overlong || surrogate || codePoint > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

} // namespace

bool isSafePathComponent(std::string_view component)
{
    if (component.empty() || component.size() > maxComponentBytes)
        return false;
    if (component == "." || component == "..")
        return false;
    for (const char c : component) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control bytes
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return isValidUtf8(component);
}

std::optional<QString> joinSafePathComponent(const QString &folder, std::string_view component)
{
    if (!isSafePathComponent(component))
        return std::nullopt;
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QString::fromUtf8(component.data(), static_cast<qsizetype>(component.size()));
}

} // namespace ostrel
