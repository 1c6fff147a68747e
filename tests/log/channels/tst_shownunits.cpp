// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The units a channel may be shown in: each conversion against a value worked out by hand, the
// logged unit in the spellings loggers write, and the pairs that have no conversion.
#include "log/channels/ShownUnits.h"

#include <QTest>

// Each slot ending in _data fills a table whose rows QTest runs, one at a time, through the slot
// of the same name without that ending.
class TestShownUnits final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows are from, to, the fuel's stoichiometric ratio, the value and the result. A/F × 10 reads
    // as lambda against 14.7: 132.3 / 10 = 13.23, and 13.23 / 14.7 = 0.9. 147 is lambda 1, so with
    // a ratio of 9.8 it shows as 9.8. Lambda 0.9 of petrol is 0.9 × 14.7 = 13.23, and 100 °C is
    // 100 × 9 / 5 + 32 = 212 °F.
    void convertsAsWorkedOut_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("stoichiometric");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("A/F x 10 as an air/fuel ratio") << "A/F × 10"
                                                       << "AFR" << 14.7 << 147.0 << 14.7;
        QTest::newRow("A/F x 10 as lambda") << "A/F × 10"
                                            << "λ" << 14.7 << 132.3 << 0.9;
        QTest::newRow("lambda 1 as the ratio of another fuel") << "A/F × 10"
                                                               << "AFR" << 9.8 << 147.0 << 9.8;
        QTest::newRow("a logger's lambda as petrol's ratio") << "lambda"
                                                             << "AFR" << 14.7 << 0.9 << 13.23;
        QTest::newRow("boiling water") << "°C"
                                       << "°F" << 14.7 << 100.0 << 212.0;
        // "deg C", "kpa" and "kPa" are spellings that loggers write, and -40 is the one value that
        // reads the same on both scales.
        QTest::newRow("where the scales meet") << "deg C"
                                               << "°F" << 14.7 << -40.0 << -40.0;
        QTest::newRow("back from Fahrenheit") << "°F"
                                              << "°C" << 14.7 << 32.0 << 0.0;
        // 100 km/h over 1.609344 km to the mile is 62.137119 mph, and 101.325 kPa over about
        // 6.894757 kPa to the psi is 14.695949.
        QTest::newRow("a speed") << "km/h"
                                 << "mph" << 14.7 << 100.0 << 62.137119;
        QTest::newRow("the air at sea level") << "kpa"
                                              << "psi" << 14.7 << 101.325 << 14.695949;
        QTest::newRow("boost in bar") << "kPa"
                                      << "bar" << 14.7 << 250.0 << 2.5;
        QTest::newRow("into itself") << "kpa"
                                     << "kPa" << 14.7 << 97.0 << 97.0;
    }

    void convertsAsWorkedOut()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, stoichiometric);
        QFETCH(double, value);
        QFETCH(double, expected);
        const auto conversion = Veltrane::Units::conversion(from, to, stoichiometric);
        // An empty result fails here, before apply is called on it.
        QVERIFY(conversion);
        // An absolute margin of 1e-6 suits expected values given to six decimals. On failure, the
        // message shows the value got, to twelve significant digits.
        QVERIFY2(std::abs(conversion->apply(value) - expected) < 1e-6,
                 qPrintable(QString::number(conversion->apply(value), 'g', 12)));
    }

    // Each pair must give no conversion: a volt is of no quantity the units share with mph, km/h
    // and psi measure different things, and "kelvin" is not taken as a unit.
    void refusesWhatHasNoConversion_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("a unit of no quantity") << "V"
                                               << "mph";
        QTest::newRow("another quantity") << "km/h"
                                          << "psi";
        QTest::newRow("a unit of none") << "°C"
                                        << "kelvin";
    }

    void refusesWhatHasNoConversion()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Called without a ratio, so the default argument is used.
        QVERIFY(!Veltrane::Units::conversion(from, to));
    }
};

// Builds a main that runs every slot with no QApplication created.
QTEST_APPLESS_MAIN(TestShownUnits)
#include "tst_shownunits.moc"
