// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/drive/OwnChannels.h"

#include <QSettings>

namespace Veltrane {

namespace {

// An array of name, unit and formula, in the user's order.
constexpr QLatin1StringView ArrayKey("channels/own");

} // namespace

OwnChannels OwnChannels::load()
{
    QSettings settings;
    OwnChannels loaded;
    const int count = settings.beginReadArray(ArrayKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        ChannelFormula formula{settings.value(QStringLiteral("name")).toString().trimmed(),
                               settings.value(QStringLiteral("unit")).toString().trimmed(),
                               settings.value(QStringLiteral("formula")).toString().trimmed()};
        // A settings file edited by hand may hold an entry without a name or a formula.
        if (!formula.name.isEmpty() && !formula.formula.isEmpty()) {
            loaded.formulas.push_back(std::move(formula));
        }
    }
    settings.endArray();
    return loaded;
}

void OwnChannels::save() const
{
    QSettings settings;
    settings.remove(ArrayKey);
    settings.beginWriteArray(ArrayKey, int(formulas.size()));
    for (int i = 0; i < int(formulas.size()); ++i) {
        settings.setArrayIndex(i);
        const ChannelFormula &formula = formulas[std::size_t(i)];
        settings.setValue(QStringLiteral("name"), formula.name);
        settings.setValue(QStringLiteral("unit"), formula.unit);
        settings.setValue(QStringLiteral("formula"), formula.formula);
    }
    settings.endArray();
}

OfferedFormulas OwnChannels::offeredOn(const QString &logPath) const
{
    const LogChannels channels = logPath.isEmpty() ? LogChannels() : LogChannels::of(logPath);
    return withFormulas(channels, logPath, formulas);
}

} // namespace Veltrane
