// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Channels of the user's own: each formula over six records against values worked out by hand,
// and for text it cannot read, the reason and the place it gives.
#include "log/query/Formula.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <map>

using Veltrane::Formula;

namespace {

// Marks a record that holds no number; the expected values below use it too, and the check
// compares NaN against NaN with std::isnan, since NaN never equals itself.
constexpr double None = std::numeric_limits<double>::quiet_NaN();

// RPM, TPS and A/F of six records, logged at 0, 100, 200, 200 (the same time again), 300 and
// 5,000 ms: the last after a gap in logging.
const std::map<int, std::vector<double>> &columns()
{
    // Only channels 1, 2 and 12 (RPM, TPS, A/F) have a column, and the callback reaches them
    // through std::map::at, so a formula naming any other channel makes the test throw rather than
    // read.
    static const std::map<int, std::vector<double>> held = {
        {1, {1000, 2000, None, 4000, 5000, 6000}},
        {2, {0, 1, 2, 3, 4, 5}},
        {12, {147, 132.3, 160, None, 147, 147}},
    };
    return held;
}

// One time in ms per record: records 3 and 4 share 200, and 300 to 5000 is the gap. previous, mean
// and shift below give the last record no value from before it.
const std::vector<double> Times = {0, 100, 200, 200, 300, 5000};

} // namespace

class TestFormula final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Hand traces: "if(not (RPM > 1500))" gives 1 at record 3 because a comparison with no number
    // fails; shift(TPS, 100 ms) at record 2 looks at 200 ms, where records 3 and 4 both sit, and
    // takes 3; mean(RPM, 150 ms) at record 5 spans 150 to 300 ms, leaves out record 3's NaN and
    // gives (4000 + 5000) / 2 = 4500.
    void computesAsWorkedOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<double>>("expected");
        QTest::newRow("lambda") << "A/F / 147"
                                << std::vector<double>{1, 0.9, 160.0 / 147, None, 1, 1};
        QTest::newRow("precedence") << "1 + 2 * TPS" << std::vector<double>{1, 3, 5, 7, 9, 11};
        QTest::newRow("parentheses") << "(1 + 2) * tps" << std::vector<double>{0, 3, 6, 9, 12, 15};
        QTest::newRow("a minus sign") << "-TPS + 10" << std::vector<double>{10, 9, 8, 7, 6, 5};
        QTest::newRow("division by zero is no number")
            << "RPM / (TPS - 2)" << std::vector<double>{-500, -2000, None, 4000, 2500, 2000};
        QTest::newRow("abs min max sqrt") << "max(TPS, 2) + min(TPS, 1) + abs(-1) + sqrt(4)"
                                          << std::vector<double>{5, 6, 6, 7, 8, 9};
        QTest::newRow("if, and") << "if(TPS > 2 and RPM > 0, 1, 0)"
                                 << std::vector<double>{0, 0, 0, 1, 1, 1};
        QTest::newRow("if, not, no number")
            << "if(not (RPM > 1500), 1, 0)" << std::vector<double>{1, 0, 1, 0, 0, 0};
        QTest::newRow("two expressions compared")
            << "if(A/F > 10 * TPS, 1, 0)" << std::vector<double>{1, 1, 1, 0, 1, 1};
        QTest::newRow("between") << "if(TPS between 1 and 3, 1, 0)"
                                 << std::vector<double>{0, 1, 1, 1, 0, 0};
        QTest::newRow("previous stops at the gap")
            << "previous(TPS)" << std::vector<double>{None, 0, 1, 2, 3, None};
        QTest::newRow("rate over a repeated time and up to the gap")
            << "rate(TPS)" << std::vector<double>{10, 10, 15, 15, 10, None};
        QTest::newRow("shift later")
            << "shift(TPS, 100 ms)" << std::vector<double>{1, 3, 4, 4, None, None};
        QTest::newRow("shift earlier")
            << "shift(TPS, -0.1 s)" << std::vector<double>{None, 0, 1, 1, 3, None};
        QTest::newRow("a mean of a count, again after the gap")
            << "mean(TPS, 2)" << std::vector<double>{0, 0.5, 1.5, 2.5, 3.5, 5};
        QTest::newRow("a mean over a time, no number left out")
            << "mean(RPM, 150 ms)" << std::vector<double>{1000, 1500, 2000, 3000, 4500, 6000};
    }

    // Evaluates all six records at once and asks each channel's column of the callback; numbers
    // must agree within 1e-9, and a NaN expected needs a NaN.
    void computesAsWorkedOut()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<double>, expected);
        const auto formula = Formula::parse(text);
        // error() is read only when parsing failed, so a formula that parses passes an empty
        // message.
        QVERIFY2(formula, qPrintable(formula ? QString() : formula.error()));
        const std::vector<double> values = formula->evaluate(
            6, [](int channel) { return std::span<const double>(columns().at(channel)); }, Times);
        QCOMPARE(values.size(), expected.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            QVERIFY2(std::isnan(expected[i]) ? std::isnan(values[i])
                                             : std::abs(values[i] - expected[i]) < 1e-9,
                     qPrintable(QStringLiteral("record %1: %2, not %3")
                                    .arg(i)
                                    .arg(values[i])
                                    .arg(expected[i])));
        }
    }

    // Places count characters from 1 in the formula: in "max(RPM)" the ')' is the 8th, where a ','
    // was wanted. In both deeply nested rows the refusal comes at the 64th level: position 67 is
    // the 64th '(' after "if(", and 256 begins the 64th "not ".
    void saysWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << " "
                               << "The formula is empty.";
        // A text that ends too soon names no place, only "at the end".
        QTest::newRow("cut short") << "A/F / "
                                   << "a value is missing at the end";
        QTest::newRow("an unknown channel") << "RPM + [Boost]"
                                            << "unknown channel '[Boost]' at 7";
        QTest::newRow("an argument missing") << "max(RPM)"
                                             << "expected ',' at 8";
        QTest::newRow("a shift without its unit")
            << "shift(RPM, 2)"
            << "a time is missing after the number at 12 ('0.2 s', '200 ms')";
        QTest::newRow("a stray parenthesis") << "RPM )"
                                             << "unexpected ')' at 5";
        QTest::newRow("a condition that compares nothing") << "if(RPM, 1, 0)"
                                                           << "expected <, <=, >, >=, = or != at 7";
        QTest::newRow("a parenthesis left open") << "(RPM + 1"
                                                 << "no ')' for the '(' at 1";
        // The error's place, 80, is the last '(' of the text, the innermost one left open.
        QTest::newRow("pasted nonsense, nested")
            << QStringLiteral("if(") + QString(100000, u'(') << "nested too deeply at 67";
        // Each '(' of a condition may open a condition or a value: read both ways at every
        // level, twenty levels took minutes.
        QTest::newRow("conditions in conditions, left open")
            << QStringLiteral("if((").repeated(20) + QStringLiteral("RPM")
            << "no ')' for the '(' at 80";
        QTest::newRow("not upon not")
            << QStringLiteral("if(") + QStringLiteral("not ").repeated(100000)
            << "nested too deeply at 256";
    }

    // Every row must fail to parse, and the message must match word for word, place included.
    void saysWhatItCannotRead()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        const auto formula = Formula::parse(text);
        QVERIFY(!formula);
        QCOMPARE(formula.error(), error);
    }
};

// Runs without creating any Qt application object; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestFormula)
#include "tst_formula.moc"
