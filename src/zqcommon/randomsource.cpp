/*
 * Creates random sources that each own a generator; create() draws its seed from Random::global().
 */
#include "zqcommon/randomsource.h"

namespace ZqCommonUtils {

std::unique_ptr<RandomSource> RandomSource::create()
{
    return seeded(Random::global().next64());
}

std::unique_ptr<RandomSource> RandomSource::seeded(quint64 seed)
{
    return std::make_unique<GeneratorRandomSource>(seed);
}

} // namespace ZqCommonUtils
