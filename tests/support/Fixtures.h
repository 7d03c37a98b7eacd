#pragma once
// Where test fixtures and the build tree are, as CTest tells each test program.
#include <QString>

namespace ostrel::test {

// tests/fixtures in the source tree (OSTREL_FIXTURES), ending without a slash.
QString fixturesDir();
// A path under tests/fixtures: fixturePath("json/track.json").
QString fixturePath(const QString &relative);
// The build tree (OSTREL_BINARY_DIR), where built programs and generated fixtures live.
QString binaryDir();
// Reads a fixture's bytes; fails the calling test (ADD_FAILURE) when it cannot be read.
QByteArray readFixture(const QString &relative);
// The bytes of a file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// The data chunk of a WAV file (what the file sink wrote); empty when there is none.
QByteArray wavData(const QString &path);
// A WAV file of silence, 16-bit PCM: `seconds` long at the given rate and channel count.
QByteArray silentWav(int seconds, int sampleRate = 8000, int channels = 1);

// The test user's token in the account file below (no tool may print it).
inline constexpr const char *toolAccountToken = "secret-token-value";
// The account file the developer tools read with --account FILE: the test user ("tester", user id
// 4f0a…) with toolAccountToken, signed in at serverURL.
QByteArray toolAccountJson(const QString &serverURL);

} // namespace ostrel::test
