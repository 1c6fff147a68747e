// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace Veltrane {

// An upright (or sideways) bar that shows one value between a minimum and a maximum. The value is
// the USER property, so a caller can put it late-bound through QMetaObject::userProperty(). The
// settings carry the control's own stored keys as property names.
class BarGauge final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue USER true)
    Q_PROPERTY(int min READ minimum WRITE setMinimum)
    Q_PROPERTY(int max READ maximum WRITE setMaximum)
    Q_PROPERTY(int borderstyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(int captiontype READ captionType WRITE setCaptionType)
    Q_PROPERTY(bool smooth READ isSmooth WRITE setSmooth)
    Q_PROPERTY(int bardirection READ barDirection WRITE setBarDirection)
    Q_PROPERTY(QColor barstartcolor READ barStartColor WRITE setBarStartColor)
    Q_PROPERTY(QColor barendcolor READ barEndColor WRITE setBarEndColor)
    Q_PROPERTY(QColor textcolor READ textColor WRITE setTextColor)
public:
    static constexpr int DefaultMaximum = 100;
    static constexpr int BarDirectionRight = 0;
    static constexpr int BarDirectionLeft = 1;
    static constexpr int BarDirectionUp = 2;
    static constexpr int BarDirectionDown = 3;

    explicit BarGauge(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(BarGauge)

    // Colours as the control stores them: 0x00BBGGRR.
    static QColor colorFromStored(quint32 bgr);

    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int borderStyle() const { return m_borderStyle; }
    int captionType() const { return m_captionType; }
    bool isSmooth() const { return m_smooth; }
    int barDirection() const { return m_barDirection; }
    QColor barStartColor() const { return m_barStartColor; }
    QColor barEndColor() const { return m_barEndColor; }
    QColor textColor() const { return m_textColor; }

    // The part of the range the bar fills, from 0 to 1; values outside the range are pegged.
    double fillFraction() const;

    void setValue(int value);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setBorderStyle(int style);
    void setCaptionType(int type);
    void setSmooth(bool smooth);
    void setBarDirection(int direction);
    void setBarStartColor(const QColor &color);
    void setBarEndColor(const QColor &color);
    void setTextColor(const QColor &color);

    QSize sizeHint() const override;

    // Draws the whole gauge into rect; paintEvent uses it, and so can a test on a QImage.
    void draw(QPainter &painter, const QRect &rect) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template <typename T> void store(T &member, const T &value);

    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = DefaultMaximum;
    int m_borderStyle = 0;
    int m_captionType = 0;
    bool m_smooth = false;
    int m_barDirection = BarDirectionRight;
    QColor m_barStartColor = Qt::blue;
    QColor m_barEndColor = Qt::blue;
    QColor m_textColor = Qt::black;
};

// Makes screen readers see a gauge as a progress bar with its value, minimum and maximum.
void installBarGaugeAccessibility();

} // namespace Veltrane
