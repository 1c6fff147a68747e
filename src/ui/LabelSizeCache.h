// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QHash>
#include <QLabel>
#include <QSize>
#include <QString>

namespace Veltrane {

// The size one label asks for, by the text it shows. Laying the text out is most of what showing
// a record costs, and a reading shows the same few texts again and again; a label's font,
// alignment and margins never change once the window is built, so a size found holds for good.
class LabelSizeCache final {
public:
    QSize sizeHint(const QLabel &label)
    {
        const QString text = label.text();
        if (const auto found = m_sizes.constFind(text); found != m_sizes.cend()) {
            return *found;
        }
        // A reading that never repeats (a counter, a noisy sensor) starts the cache afresh
        // rather than growing it without end.
        if (m_sizes.size() >= MostTexts) {
            m_sizes.clear();
        }
        return *m_sizes.insert(text, label.sizeHint());
    }

private:
    static constexpr qsizetype MostTexts = 2048;
    QHash<QString, QSize> m_sizes;
};

} // namespace Veltrane
