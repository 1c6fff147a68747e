// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "log/channels/ShownUnits.h"
#include "ui/drive/ColourScale.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace Veltrane {

// What the Drive window and its pages remember between sessions, one small typed record a view:
// the keys, their defaults and the types read back are written here once, so that a view reads
// and writes fields, never a raw key.

// The strips: the readings chosen and the order they are listed in, the time axis, and where the
// window stood.
struct StripsSettings {
    // None until the user first chooses: the window's defaults then.
    std::optional<QStringList> readings;
    QStringList order;
    bool timeOfDay = false;
    QByteArray geometry;
    QByteArray state;

    static StripsSettings load();
    void save() const;
};

// The units the Drive window shows its channels in, a quantity each (empty for the unit logged),
// and the stoichiometric ratio of the fuel an air/fuel ratio is shown for.
struct UnitSettings {
    QMap<int, QString> chosen;
    double stoichiometric = Units::PetrolStoichiometric;

    QString chosenFor(Units::Quantity quantity) const { return chosen.value(int(quantity)); }
    // How values logged in unit are shown: the conversion into the unit chosen for its quantity;
    // none where it is shown as logged.
    std::optional<ShownUnit> conversionOf(const QString &unit) const;
    static UnitSettings load();
    void save() const;
};

// The records the Table and the Scatter take: a condition and the transient rule.
struct RecordFilterSettings {
    QString where;
    bool transient = false;
    // Empty for the bar's own default.
    QString transientReading;
    double transientChange = 0.5;
    int transientSkip = 10;

    static RecordFilterSettings load();
    void save() const;
};

// The Scatter's readings by name (or "Time", "None"); empty for the view's defaults.
struct ScatterSettings {
    QString x;
    QString y;
    QString colour;

    static ScatterSettings load();
    void save() const;
};

// The Table's readings by name, what its cells show and the fewest records a cell shows a value
// for; the cells' edges are kept apart, by log.
struct TableSettings {
    QString x;
    QString y;
    QString z;
    int value = 0;
    int fewest = 5;
    // The cells' text sizes in points: 0 the window's, and for the count -1 a little smaller.
    int valueSize = 0;
    int countSize = -1;

    static TableSettings load();
    void save() const;

    // The edges typed for each reading, by its name: those of path when it has its own, else
    // the last typed for any log.
    using Edges = QMap<QString, QString>;
    static Edges loadEdges(const QString &path = {});
    // Keeps edges as the last typed, and as path's own (the latest logs are remembered).
    static void saveEdges(const Edges &edges, const QString &path);
    static constexpr int RememberedLogs = 50;
    // The colour scale set for each Z reading, by its name, as typed: "147 20" for a centre of
    // 147 and a range of 20 either side. A reading without one is coloured over its cells.
    static Edges loadColourScales();
    static void saveColourScales(const Edges &scales);
    // The colour scale kept for reading, which the Table and the Scatter colour it by; none when
    // it is coloured over what is in sight.
    static std::optional<ColourScale> colourScaleOf(const QString &reading);
    // A colour scale as typed, "147" and "20" (a centre and the range either side); none for
    // anything else.
    static std::optional<ColourScale> readColourScale(const QString &centre, const QString &range);
};

} // namespace Veltrane
