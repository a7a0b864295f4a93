/*
 * Keeps one process-wide pointer to the rate source, which is swapped but never deleted here.
 */
#include "MirtNbpRates.h"

namespace {
TNbpRateSource* installedSource = nullptr;
}

TNbpRateSource::~TNbpRateSource() = default;

TNbpRateSource* NbpRateSource()
{
    return installedSource;
}

TNbpRateSource* SetNbpRateSource(TNbpRateSource* Source)
{
    TNbpRateSource* previous = installedSource;
    installedSource = Source;
    return previous;
}
