#pragma once
// The byte reader of the fuzz targets: the fuzzer's bytes in memory, as a file (with a length) or as
// a stream (without one).
#include "OstrelAudio/io/ByteReading.h"

#include <QByteArray>
#include <algorithm>

namespace ostrel::fuzz {

class FuzzReader final : public ByteReading {
public:
    FuzzReader(QByteArray bytes, bool stream) : m_bytes(std::move(bytes)), m_stream(stream) {}
    std::optional<int64_t> length() const override
    {
        if (m_stream)
            return std::nullopt;
        return m_bytes.size();
    }
    QByteArray read(int64_t offset, int64_t count) override
    {
        if (offset < 0 || count <= 0 || offset >= m_bytes.size())
            return {};
        return m_bytes.mid(qsizetype(offset), qsizetype(std::min<int64_t>(count, m_bytes.size() - offset)));
    }
    void close() override {}

private:
    QByteArray m_bytes;
    bool m_stream;
};

} // namespace ostrel::fuzz
