/*
 * Locates fixtures and the build tree through environment variables, with relative fallbacks that
 * resolve against the working directory, and reads and builds the small inputs tests need. Fixture
 * reads report a gtest failure, while plain file reads stay quiet and give empty bytes. The WAV
 * parser and the WAV writer agree on the RIFF layout, so the samples written by one can be read
 * back by the other.
 */
#include "tests/support/Fixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace ostrel::test {

namespace {
// An unset variable and one set to nothing both give the fallback, since qgetenv returns an empty
// array for either.
QString fromEnvironment(const char *name, const char *fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : QString::fromLocal8Bit(value);
}
} // namespace

QString fixturesDir()
{
    return fromEnvironment("OSTREL_FIXTURES", "tests/fixtures");
}

QString fixturePath(const QString &relative)
{
    return fixturesDir() + QLatin1Char('/') + relative;
}

QString binaryDir()
{
    return fromEnvironment("OSTREL_BINARY_DIR", ".");
}

QByteArray readFixture(const QString &relative)
{
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE does not end the test, so the caller goes on with empty bytes.
        ADD_FAILURE() << "cannot read fixture " << file.fileName().toStdString();
        return {};
    }
    return file.readAll();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray wavData(const QString &path)
{
    const QByteArray bytes = readFile(path);
    // Chunks start at 12, past "RIFF", the size and "WAVE". With a 16-byte "fmt " chunk the next
    // header is at 12 + 8 + 16 = 36; if that is "data", its samples start at 44.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.constData() + at + 4, 4);
        if (bytes.mid(at, 4) == "data")
            return bytes.mid(at + 8, qsizetype(size));
        // RIFF pads a chunk of odd size with one byte that its size field leaves out.
        at += 8 + qsizetype(size) + qsizetype(size % 2);
    }
    return {};
}

QByteArray toolAccountJson(const QString &serverURL)
{
    return QJsonDocument(QJsonObject{{"serverURL", serverURL},
                                     {"userID", "4f0a4f0a4f0a4f0a4f0a4f0a4f0a4f0a"},
                                     {"userName", "tester"},
                                     {"token", toolAccountToken}})
        .toJson();
}

QByteArray silentWav(int seconds, int sampleRate, int channels)
{
    const quint32 blockBytes = quint32(channels) * 2;
    const quint32 dataBytes = quint32(seconds) * quint32(sampleRate) * blockBytes;
    QByteArray wav;
    const auto put32 = [&](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 4);
    };
    const auto put16 = [&](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        wav.append(bytes, 2);
    };
    wav.append("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. One second at 8000 Hz mono has 16000 data bytes, so this writes
    // 16036 and the file has 16044.
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);                                // PCM
    put16(quint16(channels));                // channels
    put32(quint32(sampleRate));              // sample rate
    put32(quint32(sampleRate) * blockBytes); // bytes per second
    put16(quint16(blockBytes));              // block
    put16(16);                               // bits
    wav.append("data");
    put32(dataBytes);
    wav.append(QByteArray(int(dataBytes), '\0'));
    return wav;
}

} // namespace ostrel::test
