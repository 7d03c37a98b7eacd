#include "tests/support/Fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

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

} // namespace ostrel::test
