/*
 * Provides the shared random source that draws every value from the operating system through Qt.
 */
#include "OstrelCore/home/RandomSource.h"

#include <QRandomGenerator>

namespace ostrel {

namespace {
class SystemRandomSource final : public RandomSource {
public:
    uint64_t next() override { return QRandomGenerator::system()->generate64(); }
};
} // namespace

RandomSource &RandomSource::system()
{
    // Built on the first call, which C++ guards against concurrent initialisation; it holds no
    // state of its own.
    static SystemRandomSource source;
    return source;
}

} // namespace ostrel
