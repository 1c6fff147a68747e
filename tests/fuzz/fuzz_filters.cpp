// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// The dialog filter helpers: TrimAtNull, FilterList and FilterItem, on arbitrary text and on
// filter lists built from arbitrary pairs.
#include "dialogs/mCommonDialog.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "filter helpers: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QChar nul(u'\0');

    const QString trimmed = mCommonDialog::TrimAtNull(text);
    const qsizetype firstNul = text.indexOf(nul);
    check(trimmed == (firstNul < 0 ? text : text.left(firstNul)), "TrimAtNull");

    const QString list = mCommonDialog::FilterList(text);
    check(list.size() == text.size() + 2 && list.endsWith(QString(2, nul)), "FilterList ends");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool separator = text[i] == u'|' || text[i] == u':';
        check(list[i] == (separator ? nul : text[i]), "FilterList text");
    }

    // Arbitrary lists: never a crash, and what comes back is part of the list.
    for (qint32 index = -1; index < 6; ++index) {
        const QString item = mCommonDialog::FilterItem(text, index);
        check(item.isEmpty() || text.contains(item), "FilterItem of arbitrary text");
    }

    // Lists made from pairs of fields: FilterItem gives back each pair, and nothing past them.
    QStringList fields = text.split(QLatin1Char('|'));
    for (QString &field : fields) {
        field.remove(nul);
        field.remove(u':');
        field.remove(u'|');
    }
    if (fields.size() % 2 != 0) {
        fields.removeLast();
    }
    bool pairsUsable = true;
    for (const QString &field : fields) {
        pairsUsable = pairsUsable && !field.isEmpty(); // an empty field would merge two pairs
    }
    if (!pairsUsable || fields.isEmpty()) {
        return 0;
    }
    const QString built = mCommonDialog::FilterList(fields.join(u'|'));
    const qint32 pairs = qint32(fields.size() / 2);
    for (qint32 pair = 1; pair <= pairs + 1; ++pair) {
        const QString item = mCommonDialog::FilterItem(built, pair);
        const QString expected =
            pair <= pairs ? fields[2 * (pair - 1)] + nul + fields[2 * (pair - 1) + 1] : QString();
        check(item == expected, "FilterItem of a built list");
    }
    return 0;
}
