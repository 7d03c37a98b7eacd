#pragma once
// SharedPlayerKey: the 32-byte pre-shared key of an account's play-on link (the TLS PSK).
//
// Text form: standard base64 (RFC 4648 alphabet, "=" padding, no line breaks), always 44 characters.
// Reading the text form is strict: exactly the 44-character canonical encoding of 32 bytes, nothing
// else (no whitespace, no URL-safe alphabet, no missing padding, no stray bits in the last character).
// JSON: that text as a string; a string that is not such a key fails with "not a 32-byte key".
//
// The key never shows its bytes: description() is "SharedPlayerKey(<redacted>)" and there is no other
// text form but base64(), which callers use only to store or send the key. Not hashable.
#include "OstrelCore/json/Json.h"

#include <QByteArray>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class SharedPlayerKey {
public:
    static constexpr int byteCount = 32;

    // A new key of 32 bytes drawn from the system's secure random generator.
    static SharedPlayerKey random();
    // None unless data holds exactly 32 bytes.
    static std::optional<SharedPlayerKey> fromData(const QByteArray &data);
    // None unless text is the canonical 44-character base64 form of exactly 32 bytes.
    static std::optional<SharedPlayerKey> fromBase64(std::string_view text);

    const QByteArray &bytes() const { return m_bytes; }
    std::string base64() const;
    // "SharedPlayerKey(<redacted>)".
    std::string description() const;

    bool operator==(const SharedPlayerKey &) const = default;

private:
    explicit SharedPlayerKey(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QByteArray m_bytes;
};

// Logging, streams and test printers see the redacted text only.
std::string toString(const SharedPlayerKey &key);
std::ostream &operator<<(std::ostream &os, const SharedPlayerKey &key);

template <>
struct JsonCodec<SharedPlayerKey> {
    static Json write(const SharedPlayerKey &key);
    static SharedPlayerKey read(const Json &in);
};

} // namespace ostrel
