/*
 * Picks a unit for a byte count, rounds the number to that unit's digits and lets ICU write both
 * together. Zero and counts under 1,000 leave early; larger ones walk a table from kilobytes
 * upwards until the rounded number fits. The size is chosen on the magnitude, and the sign is put
 * back just before formatting.
 */
#include "OstrelUI/text/ByteCountText.h"

#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

#include <array>
#include <cmath>

namespace ostrel {

namespace {

// One row of the unit table: an ICU factory called only once the row is chosen, the bytes in one
// unit, and the decimals used both for rounding and for formatting.
struct Step {
    icu::MeasureUnit (*unit)();
    double size;
    int fractionDigits;
};

QString formatted(double value, const icu::MeasureUnit &unit, UNumberUnitWidth width, int fractionDigits,
                  const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(icuLocale)
                                        .unit(unit)
                                        .unitWidth(width)
                                        .precision(icu::number::Precision::maxFraction(fractionDigits))
                                        .roundingMode(UNUM_ROUND_HALFUP)
                                        .formatDouble(value, status)
                                        .toString(status);
    // When ICU fails, the bare number is returned without a unit.
    if (U_FAILURE(status))
        return QString::number(value, 'f', fractionDigits);
    // The length is passed because ICU's buffer need not end in a null character.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString byteCountText(int64_t bytes, const QLocale &locale)
{
    if (bytes == 0)
        return QStringLiteral("0 kB");
    // Converting before taking the absolute value matters: the lowest int64 has no positive int64
    // counterpart.
    const double magnitude = std::abs(double(bytes));
    const double sign = bytes < 0 ? -1 : 1;
    if (magnitude < 1000)
        return formatted(double(bytes), icu::MeasureUnit::getByte(), UNUM_UNIT_WIDTH_FULL_NAME, 0, locale);
    static const std::array<Step, 5> steps{{{&icu::MeasureUnit::getKilobyte, 1e3, 0},
                                            {&icu::MeasureUnit::getMegabyte, 1e6, 1},
                                            {&icu::MeasureUnit::getGigabyte, 1e9, 1},
                                            {&icu::MeasureUnit::getTerabyte, 1e12, 1},
                                            {&icu::MeasureUnit::getPetabyte, 1e15, 1}}};
    // The last row accepts any size, so the loop itself returns: the largest int64 comes out as
    // about 9,223.4 PB.
    for (size_t index = 0; index < steps.size(); ++index) {
        const Step &step = steps[index];
        const double scale = std::pow(10.0, step.fractionDigits);
        // Halves round up: 1,250,000 bytes are 1250 in kB, too many, then 1.25 in MB, where
        // floor(12.5 + 0.5) / 10 gives 1.3.
        const double rounded = std::floor(magnitude / step.size * scale + 0.5) / scale;
        // 999,600 bytes round to 1,000 kB: that is 1 MB.
        if (rounded < 1000 || index + 1 == steps.size())
            return formatted(sign * rounded, step.unit(), UNUM_UNIT_WIDTH_SHORT, step.fractionDigits, locale);
    }
    return {};
}

} // namespace ostrel
