#pragma once

#include "platform/base/Decimal.h"

#include <QDate>
#include <QString>

#include <optional>

// The source of the national bank's average exchange rates that the rate
// update reads. The download unit installs the real source; tests install
// a fake one. Without a source no table ever loads.
class TNbpRateSource {
public:
    virtual ~TNbpRateSource();
    // Loads the average-rate table published for Date; false when none is
    // published for that date or its download failed. A failed download of
    // the bank's directory may raise an error to the caller.
    virtual bool LoadNbpTableForDate(bool ShowErrors, const QDate& Date) = 0;
    // The average rate of the code in the table loaded last, exactly as
    // published; nothing when no table is loaded, the code is not in it or
    // its rate is not a positive number.
    virtual std::optional<kel::Decimal> GetNbpAverageRate(const QString& Code) = 0;
};

// The installed source (nullptr when none); the caller keeps ownership.
TNbpRateSource* NbpRateSource();
// Installs a source and returns the previous one.
TNbpRateSource* SetNbpRateSource(TNbpRateSource* Source);
