// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "ui/BarGauge.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Veltrane {

// A value gauge widget: one template setter stores each setting, repaints and emits
// settingsChanged only when the setting really changes, while setValue also emits valueChanged and
// tells screen readers. draw fills the background, adds an optional sunken frame, turns
// fillFraction into pixels along the growing axis, rounds them up to whole blocks when not smooth,
// places the bar at the end the direction starts from, and fills it with one colour or a gradient.
// paintEvent only hands its whole rect to draw, and draw paints every pixel of it, which the
// opaque-paint attribute set here relies on. installBarGaugeAccessibility registers, once, a
// factory that shows each gauge as a progress bar.
BarGauge::BarGauge(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Bits 0 to 7 are red, 8 to 15 green, 16 to 23 blue, and the top byte is ignored; 0x00FF0000 gives
// pure blue, 0x000000FF pure red.
QColor BarGauge::colorFromStored(quint32 bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

template <typename T> void BarGauge::store(T &member, const T &value)
{
    // Equal values return early, so writing back settings that did not change neither repaints nor
    // emits settingsChanged.
    if (member == value) {
        return;
    }
    member = value;
    update();
    Q_EMIT settingsChanged();
}

void BarGauge::setValue(int value)
{
    if (m_value == value) {
        return;
    }
    m_value = value;
    update();
    Q_EMIT valueChanged(value);
    // The event is built only while an accessibility client is active.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value);
        QAccessible::updateAccessibility(&event);
    }
}

void BarGauge::setMinimum(int minimum)
{
    // Minimum and maximum are stored as given, even out of order; fillFraction copes with a range
    // where maximum is not above minimum.
    store(m_minimum, minimum);
}

void BarGauge::setMaximum(int maximum)
{
    store(m_maximum, maximum);
}

void BarGauge::setBorderStyle(BorderStyle style)
{
    store(m_borderStyle, style);
}

void BarGauge::setCaptionType(CaptionType type)
{
    store(m_captionType, type);
}

void BarGauge::setSmooth(bool smooth)
{
    store(m_smooth, smooth);
}

void BarGauge::setBarDirection(Direction direction)
{
    store(m_barDirection, direction);
}

void BarGauge::setBarStartColor(const QColor &color)
{
    store(m_barStartColor, color);
}

void BarGauge::setBarEndColor(const QColor &color)
{
    store(m_barEndColor, color);
}

void BarGauge::setTextColor(const QColor &color)
{
    store(m_textColor, color);
}

QSize BarGauge::sizeHint() const
{
    return {16, 118};
}

double BarGauge::fillFraction() const
{
    if (m_maximum <= m_minimum) {
        // An empty or reversed range is all or nothing: with minimum and maximum both 50, value 50
        // fills the bar and 49 leaves it empty.
        return m_value >= m_maximum ? 1.0 : 0.0;
    }
    // With range 0 to 7000, value 3500 gives 0.5; value -10 gives a negative fraction that the
    // clamp pegs at 0.
    const double fraction =
        (static_cast<double>(m_value) - m_minimum) / (static_cast<double>(m_maximum) - m_minimum);
    return std::clamp(fraction, 0.0, 1.0);
}

void BarGauge::draw(QPainter &painter, const QRect &rect) const
{
    painter.fillRect(rect, palette().color(QPalette::Window));
    QRect inside = rect;
    if (m_borderStyle == BorderStyle::FixedSingle) {
        // A one-pixel sunken frame: dark above and to the left, light below and to the right.
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        // The bar is drawn inside the frame, never over it.
        inside = rect.adjusted(1, 1, -1, -1);
    }
    // A rect only two pixels across has no inside once framed, so only the frame is drawn.
    if (inside.isEmpty()) {
        return;
    }
    const bool upright = m_barDirection == Direction::Up || m_barDirection == Direction::Down;
    const int length = upright ? inside.height() : inside.width();
    // With an inside 116 pixels high and fraction 0.5, filled is 58.
    int filled = static_cast<int>(std::lround(fillFraction() * length));
    if (!m_smooth && filled > 0) {
        // Blocks of a third of the bar's breadth, as a stepped bar shows them.
        const int block = std::max(2, (upright ? inside.width() : inside.height()) / 3 + 2);
        // Rounds up to whole blocks but not past the bar: 58 becomes 60, and any nonzero fill
        // shows at least one block.
        filled = std::min(length, (filled + block - 1) / block * block);
    }
    // A zero fill, in either mode, leaves only background and frame.
    if (filled <= 0) {
        return;
    }
    QRect bar = inside;
    switch (m_barDirection) {
    case Direction::Up:
        // The bar ends on the inside's bottom row: with bottom 116 and filled 60, its top is 57,
        // rows 57 to 116.
        bar.setTop(inside.bottom() - filled + 1);
        break;
    case Direction::Down:
        bar.setHeight(filled);
        break;
    case Direction::Left:
        bar.setLeft(inside.right() - filled + 1);
        break;
    case Direction::Right:
        bar.setWidth(filled);
        break;
    }
    // Equal colours skip the gradient and fill solidly.
    if (m_barStartColor == m_barEndColor) {
        painter.fillRect(bar, m_barStartColor);
        return;
    }
    // The start colour lies where the bar starts to grow.
    QLinearGradient gradient;
    // The gradient spans the whole inside, not just the bar, so each pixel's colour depends on its
    // place: a half-full bar shows only the start half of the blend.
    switch (m_barDirection) {
    case Direction::Up:
        gradient = QLinearGradient(inside.bottomLeft(), inside.topLeft());
        break;
    case Direction::Down:
        gradient = QLinearGradient(inside.topLeft(), inside.bottomLeft());
        break;
    case Direction::Left:
        gradient = QLinearGradient(inside.topRight(), inside.topLeft());
        break;
    case Direction::Right:
        gradient = QLinearGradient(inside.topLeft(), inside.topRight());
        break;
    }
    gradient.setColorAt(0, m_barStartColor);
    gradient.setColorAt(1, m_barEndColor);
    painter.fillRect(bar, gradient);
}

void BarGauge::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    draw(painter, rect());
}

namespace {

class AccessibleBarGauge final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleBarGauge(BarGauge *gauge)
        : QAccessibleWidget(gauge, QAccessible::ProgressBar)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Answering for the value interface lets screen readers read the value, minimum and
        // maximum below.
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface *>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return gauge()->value(); }
    void setCurrentValue(const QVariant & /*value*/) override {} // display only
    QVariant maximumValue() const override { return gauge()->maximum(); }
    QVariant minimumValue() const override { return gauge()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    BarGauge *gauge() const { return static_cast<BarGauge *>(widget()); }
};

QAccessibleInterface *barGaugeAccessibleFactory(const QString &className, QObject *object)
{
    // Only widgets whose class name is exactly BarGauge's are taken; returning null for the rest
    // lets Qt try its other factories and its default interfaces.
    if (className == QLatin1String(BarGauge::staticMetaObject.className()) && object != nullptr &&
        object->isWidgetType()) {
        return new AccessibleBarGauge(static_cast<BarGauge *>(object));
    }
    return nullptr;
}

} // namespace

void installBarGaugeAccessibility()
{
    // The static's initializer runs once, so calling this again does not install the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(barGaugeAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Veltrane
