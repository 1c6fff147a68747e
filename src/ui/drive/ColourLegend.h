// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "ui/drive/ColourScale.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace Veltrane {

// What a colour legend says: the title of what is coloured, and either a scale about a centre
// or the counts from none to the most.
struct ColourLegendContent {
    QString title;
    std::optional<ColourScale> scale;
    qint64 mostCount = 0;
};

// Draws content in rect: its title, the colours as a bar, and the values at its ends and its
// centre under it. One drawing for the window and its pictures.
void paintColourLegend(QPainter &painter, const QRectF &rect, const ColourLegendContent &content);

// The legend of a table's colours, beside it.
class ColourLegend final : public QWidget {
    Q_OBJECT
public:
    explicit ColourLegend(QWidget *parent = nullptr);
    void setContent(ColourLegendContent content);
    const ColourLegendContent &content() const { return m_content; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColourLegendContent m_content;
};

// A title read bottom to top, for the rows of a table.
class VerticalTitle final : public QWidget {
    Q_OBJECT
public:
    explicit VerticalTitle(QWidget *parent = nullptr);
    void setText(const QString &text);
    const QString &text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace Veltrane
