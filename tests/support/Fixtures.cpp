#include "tests/support/Fixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace ostrel::test {

namespace {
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
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.constData() + at + 4, 4);
        if (bytes.mid(at, 4) == "data")
            return bytes.mid(at + 8, qsizetype(size));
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

} // namespace ostrel::test
