#pragma once
// byteCountText: the one text of a byte count in the window (the downloads' storage and status lines,
// the watch's free and used space, the settings' storage, the library pages' downloaded size). 0 reads
// "0 kB"; any other count is written in decimal units as a file manager writes file sizes (1 kB is
// 1,000 bytes): under 1,000 in bytes ("999 bytes", "1 byte"), else in the largest of kB, MB, GB, TB and
// PB that keeps the number under 1,000 after rounding: whole kilobytes, from megabytes up one decimal,
// without a trailing ".0" ("1 kB", "1.5 MB", "8 GB"). A negative count keeps its sign. Numbers,
// unit names and their order come from ICU's unit formatter in the given locale (the current default
// one unless a caller names another). Any thread.
#include <QLocale>
#include <QString>

#include <cstdint>

namespace ostrel {

QString byteCountText(int64_t bytes, const QLocale &locale = QLocale());

} // namespace ostrel
