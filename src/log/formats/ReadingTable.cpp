// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "log/formats/ReadingTable.h"

#include <QCoreApplication>

#include <algorithm>

namespace Veltrane {

namespace {

// Words that make a channel one that aims at a reading, or corrects it, or is its rate, rather
// than the reading itself: "AFR Target", "Lambda error", "Timing correction", "tpsDOT" (the
// throttle's rate of change), "EGO cor1".
// So do words that make it another quantity of the same thing: "Fuel Pressure" and "FuelLoad"
// are not the fuel's temperature.
constexpr std::initializer_list<const char *> NotTheReading = {
    "target",   "desired",    "commanded", "cmd",   "error",  "err",         "limit",
    "trim",     "correction", "corr",      "cor",   "table",  "offset",      "count",
    "setpoint", "load",       "pressure",  "level", "flow",   "consumption", "used",
    "rate",     "delta",      "dot",       "tgt",   "enrich", "enrichment",  "economy"};

// Names known to be no reading, with what they are: the intake air's temperature is neither the
// coolant's nor the fuel's.
struct KnownOther {
    const char *name;
    const char *what;
};
constexpr std::initializer_list<KnownOther> KnownOthers = {
    {"mat", QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the intake air's temperature")},
    {"iat", QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the intake air's temperature")},
    {"intakeairtemp", QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the intake air's temperature")},
    {"intakeairtemperature",
     QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the intake air's temperature")},
    {"manifoldairtemp",
     QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the intake air's temperature")},
    {"manifoldairtemperature",
     QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the intake air's temperature")},
    {"airtemp", QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the air's temperature")},
    {"ambienttemp", QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the air's temperature")},
    {"ambientairtemperature", QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the air's temperature")},
    {"oiltemp", QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the oil's temperature")},
    {"oiltemperature", QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the oil's temperature")},
    {"egt", QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the exhaust gas temperature")},
    {"map", QT_TRANSLATE_NOOP("Veltrane::ReadingTable", "the manifold's absolute pressure")}};

// A synonym that starts with '=' is matched by a whole name only: "Fuel" alone is the fuel's
// temperature, "Fuel" in "Fuel: Accel enrich" is not.
bool wholeOnly(const char *synonym)
{
    // The marker is the synonym's first character, so a synonym written "=fuel" is whole-only and
    // one written "fuel" is not.
    return synonym[0] == '=';
}

QLatin1String synonymText(const char *synonym)
{
    // Strips the '=' marker so the synonym compares as bare text: "=fuel" is compared as "fuel".
    return QLatin1String(wholeOnly(synonym) ? synonym + 1 : synonym);
}

bool isNumberWord(const QString &word)
{
    // An empty word is no number. wordsOf drops every character at or above 128, so only ASCII
    // digits reach this check from its words: "2" counts, "2a" does not.
    return !word.isEmpty() &&
           std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

QString translated(const char *text)
{
    // The context string is the same one the QT_TRANSLATE_NOOP marks use, so the texts marked
    // there find their translations here.
    return QCoreApplication::translate("Veltrane::ReadingTable", text);
}

// "a temperature": what a unit measures, for a message.
QString quantityName(ImportUnit unit)
{
    // Only judgeName's "%1 is not a unit of %2" message calls this, with a reading's own unit.
    // Unknown falls through to an empty string.
    switch (unit) {
    case ImportUnit::Celsius:
    case ImportUnit::Fahrenheit:
    case ImportUnit::Kelvin:
        return translated("a temperature");
    case ImportUnit::Kmh:
    case ImportUnit::Mph:
    case ImportUnit::MetresPerSecond:
        return translated("a speed");
    case ImportUnit::Lambda:
    case ImportUnit::AirFuelRatio:
    case ImportUnit::AirFuelTenths:
        return translated("a mixture");
    case ImportUnit::Psi:
    case ImportUnit::KPa:
    case ImportUnit::Bar:
        return translated("a pressure");
    case ImportUnit::Volts:
    case ImportUnit::Percent:
        return translated("a sensor's volts or share");
    case ImportUnit::Rpm:
        return translated("an engine speed");
    case ImportUnit::Degrees:
        return translated("an angle");
    case ImportUnit::Seconds:
    case ImportUnit::Milliseconds:
    case ImportUnit::Microseconds:
    case ImportUnit::Minutes:
        return translated("a time");
    case ImportUnit::Mpg:
    case ImportUnit::LitresPer100Km:
    case ImportUnit::KmPerLitre:
        return translated("a fuel economy");
    case ImportUnit::GramsPerSecond:
    case ImportUnit::PoundsPerMinute:
    case ImportUnit::KgPerHour:
        return translated("a mass flow");
    case ImportUnit::GForce:
        return translated("an acceleration");
    case ImportUnit::Hertz:
        return translated("a frequency");
    case ImportUnit::Amperes:
        return translated("a current");
    case ImportUnit::Unknown:
        break;
    }
    return {};
}

} // namespace

namespace ReadingTable {

QStringList wordsOf(const QString &name)
{
    // Each word is gathered a character at a time and closed at a separator, at a case turn or at
    // the end of the name. Only non-empty words are kept, so "__a" gives just "a".
    QStringList words;
    QString word;
    const auto close = [&] {
        if (word.isEmpty()) {
            return;
        }
        // A number that ends a word of letters is a word of its own ("tps1", "EGO2"), except
        // in a short one whose digit is part of its name ("O2").
        qsizetype digits = word.size();
        while (digits > 0 && word.at(digits - 1).isDigit()) {
            --digits;
        }
        // The trailing digits split off only when at least two letters come before them. "EGO2"
        // gives ego, 2; "tps1" gives tps, 1; "O2" has one letter before its digit, so it stays o2.
        if (digits >= 2 && digits < word.size() && word.at(digits - 1).isLetter()) {
            words.append(word.left(digits).toLower());
            words.append(word.mid(digits));
        } else {
            words.append(word.toLower());
        }
        word.clear();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Any non-ASCII character breaks the word just as punctuation or a space does, and is
        // dropped.
        if (!c.isLetterOrNumber() || c.unicode() >= 128) {
            close();
            continue;
        }
        // A capital closes the word after a lower-case letter ("tpsDOT" gives tps, dot). It also
        // closes it after a capital that is followed by a lower-case letter, so "ECUVolts" gives
        // ecu, volts and "VBatt" gives v, batt. A word is non-empty only when i > 0, so name.at(i
        // - 1) stays in range.
        if (c.isUpper() && !word.isEmpty()) {
            const QChar before = name.at(i - 1);
            const bool nextLower = i + 1 < name.size() && name.at(i + 1).isLower();
            if (before.isLower() || (before.isUpper() && nextLower)) {
                close();
            }
        }
        word.append(c);
    }
    // Closes the last word, which no separator ended.
    close();
    return words;
}

} // namespace ReadingTable

ImportUnit importUnitOf(const QString &unit, const QString &name)
{
    // Spellings are compared in lower case and trimmed, so "°F" and " °f " are the same.
    const QString raw = unit.trimmed().toLower();
    static const std::initializer_list<const char *> DegreeSpellings = {
        "°", "deg", "degree", "degrees", "°btdc", "deg btdc", "btdc", "°crank", "°ca"};
    // Degree spellings are matched before the stripping below. Stripping would leave "°" and "deg"
    // empty and "deg btdc" as "btdc", none of which is in Units.
    for (const char *spelling : DegreeSpellings) {
        if (raw == QString::fromUtf8(spelling)) {
            return ImportUnit::Degrees;
        }
    }
    // The degree sign, "deg" and spaces are taken out, so "°F", "deg C" and "km / h" become "f",
    // "c" and "km/h".
    QString text = raw;
    text.remove(u'°');
    text.remove(QLatin1String("deg"));
    text.remove(u' ');
    static const std::initializer_list<std::pair<const char *, ImportUnit>> Units = {
        {"c", ImportUnit::Celsius},
        {"celsius", ImportUnit::Celsius},
        {"f", ImportUnit::Fahrenheit},
        {"fahrenheit", ImportUnit::Fahrenheit},
        {"k", ImportUnit::Kelvin},
        {"kelvin", ImportUnit::Kelvin},
        {"km/h", ImportUnit::Kmh},
        {"kmh", ImportUnit::Kmh},
        {"kph", ImportUnit::Kmh},
        {"mph", ImportUnit::Mph},
        {"m/s", ImportUnit::MetresPerSecond},
        {"mps", ImportUnit::MetresPerSecond},
        {"lambda", ImportUnit::Lambda},
        {"λ", ImportUnit::Lambda},
        {"afr", ImportUnit::AirFuelRatio},
        {"a/f", ImportUnit::AirFuelRatio},
        {"af", ImportUnit::AirFuelRatio},
        {"a/f×10", ImportUnit::AirFuelTenths},
        {"a/fx10", ImportUnit::AirFuelTenths},
        {"psi", ImportUnit::Psi},
        {"kpa", ImportUnit::KPa},
        {"bar", ImportUnit::Bar},
        {"v", ImportUnit::Volts},
        {"volt", ImportUnit::Volts},
        {"volts", ImportUnit::Volts},
        {"%", ImportUnit::Percent},
        {"pct", ImportUnit::Percent},
        {"percent", ImportUnit::Percent},
        {"dutycycle", ImportUnit::Percent},
        {"duty", ImportUnit::Percent},
        {"rpm", ImportUnit::Rpm},
        {"1/min", ImportUnit::Rpm},
        {"r/min", ImportUnit::Rpm},
        {"s", ImportUnit::Seconds},
        {"sec", ImportUnit::Seconds},
        {"secs", ImportUnit::Seconds},
        {"seconds", ImportUnit::Seconds},
        {"ms", ImportUnit::Milliseconds},
        {"msec", ImportUnit::Milliseconds},
        {"millis", ImportUnit::Milliseconds},
        {"milliseconds", ImportUnit::Milliseconds},
        {"us", ImportUnit::Microseconds},
        {"µs", ImportUnit::Microseconds},
        {"usec", ImportUnit::Microseconds},
        {"min", ImportUnit::Minutes},
        {"mins", ImportUnit::Minutes},
        {"minutes", ImportUnit::Minutes},
        {"mpg", ImportUnit::Mpg},
        {"l/100km", ImportUnit::LitresPer100Km},
        {"l/100", ImportUnit::LitresPer100Km},
        {"km/l", ImportUnit::KmPerLitre},
        {"kpl", ImportUnit::KmPerLitre},
        {"g/s", ImportUnit::GramsPerSecond},
        {"gps", ImportUnit::GramsPerSecond},
        {"g/sec", ImportUnit::GramsPerSecond},
        {"lb/min", ImportUnit::PoundsPerMinute},
        {"lbs/min", ImportUnit::PoundsPerMinute},
        {"kg/h", ImportUnit::KgPerHour},
        {"kg/hr", ImportUnit::KgPerHour},
        {"g", ImportUnit::GForce},
        {"hz", ImportUnit::Hertz},
        {"a", ImportUnit::Amperes},
        {"amps", ImportUnit::Amperes}};
    // Only an exact spelling counts: "kmh" is found, but "kmh avg" is Unknown.
    for (const auto &[spelling, value] : Units) {
        if (text == QString::fromUtf8(spelling)) {
            return value;
        }
    }
    // A blank unit, once spaces are removed, falls back to the name: "Lambda 1" joins to
    // "lambda1", which holds "lambda", so it counts as Lambda. Any other blank unit stays Unknown.
    if (text.isEmpty() &&
        ReadingTable::wordsOf(name).join(QString()).contains(QLatin1String("lambda"))) {
        return ImportUnit::Lambda;
    }
    return ImportUnit::Unknown;
}

QString unitText(ImportUnit unit)
{
    // Every enumerator returns its own text, so the return after the switch is reached only for a
    // value outside the enum's named members.
    switch (unit) {
    case ImportUnit::Unknown:
        return {};
    case ImportUnit::Celsius:
        return QStringLiteral("°C");
    case ImportUnit::Fahrenheit:
        return QStringLiteral("°F");
    case ImportUnit::Kelvin:
        return QStringLiteral("K");
    case ImportUnit::Kmh:
        return QStringLiteral("km/h");
    case ImportUnit::Mph:
        return QStringLiteral("mph");
    case ImportUnit::MetresPerSecond:
        return QStringLiteral("m/s");
    case ImportUnit::Lambda:
        return QStringLiteral("λ");
    case ImportUnit::AirFuelRatio:
        return QStringLiteral("A/F");
    case ImportUnit::AirFuelTenths:
        return QStringLiteral("A/F × 10");
    case ImportUnit::Psi:
        return QStringLiteral("psi");
    case ImportUnit::KPa:
        return QStringLiteral("kPa");
    case ImportUnit::Bar:
        return QStringLiteral("bar");
    case ImportUnit::Volts:
        return QStringLiteral("V");
    case ImportUnit::Percent:
        return QStringLiteral("%");
    case ImportUnit::Rpm:
        return QStringLiteral("rpm");
    case ImportUnit::Degrees:
        return QStringLiteral("°");
    case ImportUnit::Seconds:
        return QStringLiteral("s");
    case ImportUnit::Milliseconds:
        return QStringLiteral("ms");
    case ImportUnit::Microseconds:
        return QStringLiteral("µs");
    case ImportUnit::Minutes:
        return QStringLiteral("min");
    case ImportUnit::Mpg:
        return QStringLiteral("MPG");
    case ImportUnit::LitresPer100Km:
        return QStringLiteral("L/100km");
    case ImportUnit::KmPerLitre:
        return QStringLiteral("km/L");
    case ImportUnit::GramsPerSecond:
        return QStringLiteral("g/s");
    case ImportUnit::PoundsPerMinute:
        return QStringLiteral("lb/min");
    case ImportUnit::KgPerHour:
        return QStringLiteral("kg/h");
    case ImportUnit::GForce:
        return QStringLiteral("G");
    case ImportUnit::Hertz:
        return QStringLiteral("Hz");
    case ImportUnit::Amperes:
        return QStringLiteral("A");
    }
    return {};
}

namespace ReadingTable {

const std::array<ReadingKind, LogRecord::ReadingCount> &readings()
{
    // An entry's position here is the reading index that NameMatch::reading, unitOf and
    // judgeName's loop use. Synonyms are compared against words that wordsOf has joined, so they
    // must be lower case with no separators. "=fuel" matches only a name that is "fuel" in its
    // entirety.
    static const std::array<ReadingKind, LogRecord::ReadingCount> table = {{
        {"Speed",
         ImportUnit::Kmh,
         {"speed", "vehiclespeed", "speedobd", "vss", "vspd", "speedkmh", "roadspeed", "gpsspeed",
          "groundspeed", "wheelspeed", "gpsvelocity", "spd", "kph", "mph"}},
        {"RPM",
         ImportUnit::Rpm,
         {"rpm", "enginerpm", "enginespeed", "revs", "rpmobd", "tach", "enginerevs", "motorspeed",
          "tachometer"}},
        {"TPS",
         ImportUnit::Volts,
         {"tps", "throttle", "throttleposition", "throttlepositionmanifold", "throttleopeningangle",
          "throttlepos", "throttleangle", "tpsv", "tpsvoltage", "throttlevoltage", "tp", "tpspct",
          "throttlepct", "throttlepercent"}},
        {"MAF",
         ImportUnit::Volts,
         {"maf", "massairflow", "massairflowrate", "mafv", "mafvoltage", "massairflowsensorvoltage",
          "mafsensor", "mafsensorvoltage", "airflow", "mafvolts"}},
        {"O2(L)",
         ImportUnit::Volts,
         {"o2l", "o2", "o2left", "o2s1", "o2sensor1", "o2b1s1", "o2bank1", "ego", "ego1",
          "fronto2sensor1", "o2voltage", "o2bank1sensor1voltage", "o2sensor1voltage", "o2sensor",
          "ego1v", "o2s11", "narrowband", "o2b1"}},
        {"O2(R)",
         ImportUnit::Volts,
         {"o2r", "o2right", "o2s2", "o2sensor2", "o2b2s1", "o2bank2", "ego2", "fronto2sensor2",
          "o2bank2sensor1voltage", "o2sensor2voltage", "o2s21", "o2b2"}},
        {"INJ",
         ImportUnit::Milliseconds,
         {"inj", "pw", "pw1", "injpw", "injectorpw", "injectorpulsewidth", "pulsewidth",
          "fuelinjectorpulsewidth", "injectorpulse", "injpulsewidth", "injectiontime",
          "injectorduty", "pulsewidth1", "injpw1", "injectionpw", "injdur"}},
        {"Timing",
         ImportUnit::Degrees,
         {"timing", "advance", "ignitiontiming", "ignitiontotaltiming", "ignitionadvance",
          "timingadvance", "sparkadvance", "spkadv", "ign", "timingignition", "ignitionangle",
          "sparktiming", "sparkadv", "ignadv", "timingadv"}},
        {"IACV",
         ImportUnit::Percent,
         {"iacv", "iac", "iacduty", "iacvduty", "idleair", "idleaircontrol", "idleairvalve",
          "iscduty", "isc", "idlevalve"}},
        {"Water",
         ImportUnit::Celsius,
         {"water", "watertemp", "coolant", "coolanttemp", "coolanttemperature",
          "enginecoolanttemperature", "clt", "ect", "watertemperature", "enginecoolant", "cooltemp",
          "enginetemp", "enginetemperature", "cltemp"}},
        {"Fuel", ImportUnit::Celsius, {"=fuel", "fueltemp", "fueltemperature", "fuelt"}},
        {"Battery",
         ImportUnit::Volts,
         {"battery", "batt", "battv", "batteryvoltage", "batteryv", "vbatt", "vbat", "voltage",
          "voltagecontrolmodule", "controlmodulevoltage", "supplyvoltage", "systemvoltage",
          "batteryvolts", "ecuvoltage", "vbattery"}},
        {"A/F",
         ImportUnit::AirFuelTenths,
         {"af", "afr", "airfuelratio", "afratio", "lambda", "lambda1", "afr1", "afsensor1",
          "widebandafr", "wbo2", "airfuel", "widebandlambda", "wideband", "lambdasensor",
          "widebando2", "o2wideband", "afrwideband"}},
    }};
    return table;
}

QString unitOf(int reading)
{
    // std::array::at throws std::out_of_range for an index outside the table, including -1, which
    // becomes a huge size_t.
    return unitText(readings().at(std::size_t(reading)).unit);
}

NameVerdict judgeName(const QString &name, ImportUnit unit, const QString &writtenUnit)
{
    // A name with no letters or digits gets an empty verdict: no match and nothing passed over.
    NameVerdict verdict;
    const QStringList words = wordsOf(name);
    if (words.isEmpty()) {
        return verdict;
    }
    // Whole is the name's words run together: "Coolant Temp" gives "coolanttemp". The KnownOthers
    // and whole-synonym checks compare against it.
    const QString whole = words.join(QString());
    // Known other quantities return before any synonym is tried. "MAT" is therefore never offered
    // to a reading, and its passedOver reading is -1.
    for (const KnownOther &other : KnownOthers) {
        if (whole == QLatin1String(other.name)) {
            verdict.passedOver = PassedOver{
                -1, translated("%1, which no reading shows").arg(translated(other.what))};
            return verdict;
        }
    }
    // The first word in NotTheReading's own order that appears among the words wins, not the first
    // one in the name.
    QString ruleWord;
    for (const char *word : NotTheReading) {
        if (ruleWord.isEmpty() && words.contains(QLatin1String(word))) {
            ruleWord = QLatin1String(word);
        }
    }
    // Words that say an aim or a correction where case does not part them ("AFRtgt1").
    for (const char *word : {"target", "tgt", "desired", "error", "trim", "correction", "delta"}) {
        // A substring of the whole catches a rule word that case does not split off: "AFRtgt1"
        // splits as afrtgt, 1 and joins to "afrtgt1", which holds "tgt".
        if (ruleWord.isEmpty() && whole.contains(QLatin1String(word))) {
            ruleWord = QLatin1String(word);
        }
    }
    // "rpm/s", "%/s": a change a second, whether the name or the unit says it; never the
    // reading, however whole its name.
    bool perSecond = false;
    // The name is checked before the unit, and the first one that ends in a per-second form is the
    // one quoted. That replaces any rule word found above with "/s" or "/sec" as written. "RPM/s"
    // splits as rpm, s: the run "rpm" is found but ruled out.
    for (const QString &said : {name.trimmed(), writtenUnit.trimmed()}) {
        if (!perSecond && (said.endsWith(QLatin1String("/s"), Qt::CaseInsensitive) ||
                           said.endsWith(QLatin1String("/sec"), Qt::CaseInsensitive))) {
            perSecond = true;
            ruleWord = said.mid(said.lastIndexOf(u'/'));
        }
    }
    // The best by the words alone, and the best a rule word and the unit leave.
    std::optional<NameMatch> byWords;
    std::optional<NameMatch> best;
    // A higher score wins. On equal scores the lower sensor wins, so an unnumbered match (sensor
    // 0) beats a numbered one.
    const auto better = [](const std::optional<NameMatch> &than, int score, int sensor) {
        return !than || score > than->score || (score == than->score && sensor < than->sensor);
    };
    // Every match is recorded in byWords, but only one not ruled out can become best. judgeName
    // compares the two afterwards to say why a name was passed over.
    const auto offer = [&](int reading, int score, int sensor, bool ruledOut) {
        if (better(byWords, score, sensor)) {
            byWords = NameMatch{reading, score, sensor};
        }
        if (!ruledOut && better(best, score, sensor)) {
            best = NameMatch{reading, score, sensor};
        }
    };
    for (int r = 0; r < LogRecord::ReadingCount; ++r) {
        // An Unknown unit counts as the same quantity as any reading, so a column without a
        // recognised unit is judged by its name alone.
        const bool otherQuantity = !sameQuantity(unit, readings().at(std::size_t(r)).unit);
        for (const char *synonym : readings().at(std::size_t(r)).synonyms) {
            const QLatin1String wanted = synonymText(synonym);
            if (whole == wanted) {
                // A whole match scores 1000 plus its length, which beats any run (a run scores
                // only its length). Rule words do not rule it out: "Mass Air Flow Rate" holds
                // "flow", yet its whole "massairflowrate" is a MAF synonym and is taken. Only
                // another quantity or a per-second rate rules it out.
                offer(r, 1000 + int(wanted.size()), 0, otherQuantity || perSecond);
                continue;
            }
            // Runs of whole words: "PLX Engine Speed" holds "engine speed", not "gine". A name
            // matched whole only is found in a run too, to say why it was not taken.
            for (qsizetype first = 0; first < words.size(); ++first) {
                QString run;
                for (qsizetype last = first; last < words.size(); ++last) {
                    run += words.at(last);
                    if (run != wanted) {
                        continue;
                    }
                    // The sensor is read from a number word right after the run. QString::toInt
                    // gives 0 for a number too large for int, the same as no sensor.
                    const bool numbered =
                        last + 1 < words.size() && isNumberWord(words.at(last + 1));
                    // A run is ruled out by another quantity, by any rule word or by a whole-only
                    // synonym. "Fuel: Accel enrich" matches "=fuel" in a run, and that match is
                    // recorded only in byWords.
                    offer(r, int(wanted.size()), numbered ? words.at(last + 1).toInt() : 0,
                          otherQuantity || !ruleWord.isEmpty() || wholeOnly(synonym));
                }
            }
        }
    }
    // The match is empty when every candidate was ruled out or none was found.
    verdict.match = best;
    // A reason is given only when the words-only winner is a different reading from the one taken
    // (or none was taken) and it scored no lower. With "Fuel Pressure" in psi, the run "fuel"
    // gives Fuel and best stays empty, so Fuel is passed over.
    if (byWords && (!best || best->reading != byWords->reading) &&
        (!best || byWords->score >= best->score)) {
        const ImportUnit readingUnit = readings().at(std::size_t(byWords->reading)).unit;
        // Reasons are chosen in order: another quantity first ("psi is not a unit of a
        // temperature"), then a rule word, then the whole-only case.
        verdict.passedOver = PassedOver{
            byWords->reading,
            !sameQuantity(unit, readingUnit) ? translated("%1 is not a unit of %2")
                                                   .arg(unitText(unit), quantityName(readingUnit))
            : !ruleWord.isEmpty()
                ? translated("it says \"%1\", so it is not the reading itself").arg(ruleWord)
                : translated("its name says more than the reading's")};
    }
    return verdict;
}

std::optional<NameMatch> matchName(const QString &name, ImportUnit unit)
{
    // No written unit is passed here, so only the name can show a per-second rate, and the
    // passed-over reason is dropped.
    return judgeName(name, unit).match;
}

} // namespace ReadingTable

namespace {

// The units of one quantity each. A sensor's position is logged in volts or in per cent of its
// travel alike.
const std::initializer_list<std::initializer_list<ImportUnit>> &quantities()
{
    // Where a reading uses a quantity, its unit comes first in that quantity's list: °C, km/h, A/F
    // × 10, V, ms. unitsOfQuantity returns a list in this order. Degrees stands alone, so an angle
    // matches no other unit.
    static const std::initializer_list<std::initializer_list<ImportUnit>> list = {
        {ImportUnit::Celsius, ImportUnit::Fahrenheit, ImportUnit::Kelvin},
        {ImportUnit::Kmh, ImportUnit::Mph, ImportUnit::MetresPerSecond},
        {ImportUnit::AirFuelTenths, ImportUnit::AirFuelRatio, ImportUnit::Lambda},
        {ImportUnit::KPa, ImportUnit::Psi, ImportUnit::Bar},
        {ImportUnit::Volts, ImportUnit::Percent},
        {ImportUnit::Rpm},
        {ImportUnit::Degrees},
        {ImportUnit::Milliseconds, ImportUnit::Seconds, ImportUnit::Microseconds,
         ImportUnit::Minutes},
        {ImportUnit::Mpg, ImportUnit::LitresPer100Km, ImportUnit::KmPerLitre},
        {ImportUnit::GramsPerSecond, ImportUnit::PoundsPerMinute, ImportUnit::KgPerHour},
        {ImportUnit::GForce},
        {ImportUnit::Hertz},
        {ImportUnit::Amperes}};
    return list;
}

} // namespace

std::vector<ImportUnit> unitsOfQuantity(ImportUnit unit)
{
    // The first list that holds the unit is returned whole, its own unit included.
    for (const auto &units : quantities()) {
        if (std::find(units.begin(), units.end(), unit) != units.end()) {
            return std::vector<ImportUnit>(units);
        }
    }
    // A unit in no list, which is only Unknown here, is its own quantity.
    return {unit};
}

bool sameQuantity(ImportUnit a, ImportUnit b)
{
    // Unknown is the same quantity as anything, and so is equality. A column whose unit is not
    // recognised is never ruled out by its unit.
    if (a == ImportUnit::Unknown || b == ImportUnit::Unknown || a == b) {
        return true;
    }
    // The lists are searched from a's side. Each unit appears in only one list, so the answer is
    // the same from b's side.
    const std::vector<ImportUnit> units = unitsOfQuantity(a);
    return std::find(units.begin(), units.end(), b) != units.end();
}

UnitConversion UnitConversion::between(ImportUnit from, ImportUnit to)
{
    // One known change: scale, offset and the text that names it for a dialog.
    struct Known {
        ImportUnit from;
        ImportUnit to;
        double scale;
        double offset;
        const char *text;
    };
    // Only changes toward a reading's unit are listed. Any other pair, such as the reverse
    // direction, K to °F, min to ms or per cent to volts, gives none, and so does from == to. For
    // example, 212 °F × 5/9 − 160/9 = 100 °C, and λ 1.0 × 147 = 147, which is A/F 14.7 in tenths.
    static const std::initializer_list<Known> Conversions = {
        {ImportUnit::Fahrenheit, ImportUnit::Celsius, 5.0 / 9.0, -32.0 * 5.0 / 9.0, "°F to °C"},
        {ImportUnit::Kelvin, ImportUnit::Celsius, 1, -273.15, "K to °C"},
        {ImportUnit::Mph, ImportUnit::Kmh, 1.609344, 0, "mph to km/h"},
        {ImportUnit::MetresPerSecond, ImportUnit::Kmh, 3.6, 0, "m/s to km/h"},
        {ImportUnit::AirFuelRatio, ImportUnit::AirFuelTenths, 10, 0, "A/F to A/F × 10"},
        {ImportUnit::Lambda, ImportUnit::AirFuelTenths, 147, 0, "λ to A/F × 10 (× 147)"},
        {ImportUnit::Psi, ImportUnit::KPa, 6.894757, 0, "psi to kPa"},
        {ImportUnit::Bar, ImportUnit::KPa, 100, 0, "bar to kPa"},
        {ImportUnit::Seconds, ImportUnit::Milliseconds, 1000, 0, "s to ms"},
        {ImportUnit::Microseconds, ImportUnit::Milliseconds, 0.001, 0, "µs to ms"},
    };
    for (const Known &known : Conversions) {
        if (known.from == from && known.to == to) {
            // A non-empty text makes isNone false for the result.
            return {known.scale, known.offset, QString::fromUtf8(known.text)};
        }
    }
    // The default has scale 1, offset 0 and empty text, so apply leaves a value unchanged and
    // isNone is true.
    return {};
}

} // namespace Veltrane
