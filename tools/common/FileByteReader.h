#pragma once
// FileByteReader: the bytes of a local file, read where the engine's readers ask for them (a file the
// tools open as a deck or a demuxer would open a download). open() says whether the file could be
// opened; errorString() why not.
#include "OstrelAudio/io/ByteReading.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace ostrel::tool {

class FileByteReader final : public ByteReading {
public:
    explicit FileByteReader(const QString &path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::ReadOnly); }
    QString errorString() const { return m_file.errorString(); }
    std::optional<int64_t> length() const override { return m_file.size(); }
    QByteArray read(int64_t offset, int64_t count) override
    {
        if (offset < 0 || count <= 0 || offset >= m_file.size() || !m_file.seek(offset))
            return {};
        return m_file.read(std::min<int64_t>(count, m_file.size() - offset));
    }
    void close() override { m_file.close(); }

private:
    QFile m_file;
};

} // namespace ostrel::tool
