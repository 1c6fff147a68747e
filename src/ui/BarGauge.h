// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace Veltrane {

// An upright (or sideways) bar that shows one value between a minimum and a maximum. The value is
// the USER property, so a caller can put it late-bound through QMetaObject::userProperty(). The
// other properties are the settings the control stores, under the control's own keys; the enum
// values are the integers it stores them as.
//
// Kept but not drawn: captiontype, textcolor and the font, since the gauge writes no text over
// its bar (every gauge of the window stores captiontype None). The stored back and bar pictures
// are empty, so the gauge has no picture settings at all.
class BarGauge final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(int min READ minimum WRITE setMinimum NOTIFY settingsChanged)
    Q_PROPERTY(int max READ maximum WRITE setMaximum NOTIFY settingsChanged)
    Q_PROPERTY(BorderStyle borderstyle READ borderStyle WRITE setBorderStyle NOTIFY settingsChanged)
    Q_PROPERTY(CaptionType captiontype READ captionType WRITE setCaptionType NOTIFY settingsChanged)
    Q_PROPERTY(bool smooth READ isSmooth WRITE setSmooth NOTIFY settingsChanged)
    Q_PROPERTY(
        Direction bardirection READ barDirection WRITE setBarDirection NOTIFY settingsChanged)
    Q_PROPERTY(
        QColor barstartcolor READ barStartColor WRITE setBarStartColor NOTIFY settingsChanged)
    Q_PROPERTY(QColor barendcolor READ barEndColor WRITE setBarEndColor NOTIFY settingsChanged)
    Q_PROPERTY(QColor textcolor READ textColor WRITE setTextColor NOTIFY settingsChanged)
public:
    static constexpr int DefaultMaximum = 100;

    // Where the bar grows towards.
    enum class Direction { Right = 0, Left = 1, Up = 2, Down = 3 };
    Q_ENUM(Direction)
    enum class BorderStyle { None = 0, FixedSingle = 1 };
    Q_ENUM(BorderStyle)
    // The text over the bar; None, the only one stored, is the only one drawn.
    enum class CaptionType { None = 0 };
    Q_ENUM(CaptionType)

    explicit BarGauge(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(BarGauge)

    // Colours as the control stores them: 0x00BBGGRR.
    static QColor colorFromStored(quint32 bgr);

    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    BorderStyle borderStyle() const { return m_borderStyle; }
    CaptionType captionType() const { return m_captionType; }
    bool isSmooth() const { return m_smooth; }
    Direction barDirection() const { return m_barDirection; }
    QColor barStartColor() const { return m_barStartColor; }
    QColor barEndColor() const { return m_barEndColor; }
    QColor textColor() const { return m_textColor; }

    // The part of the range the bar fills, from 0 to 1; values outside the range are pegged.
    double fillFraction() const;

    void setValue(int value);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setBorderStyle(BorderStyle style);
    void setCaptionType(CaptionType type);
    void setSmooth(bool smooth);
    void setBarDirection(Direction direction);
    void setBarStartColor(const QColor &color);
    void setBarEndColor(const QColor &color);
    void setTextColor(const QColor &color);

    QSize sizeHint() const override;

    // Draws the whole gauge into rect; paintEvent uses it, and so can a test on a QImage.
    void draw(QPainter &painter, const QRect &rect) const;

Q_SIGNALS:
    void valueChanged(int value);
    // Any stored setting changed.
    void settingsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template <typename T> void store(T &member, const T &value);

    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = DefaultMaximum;
    BorderStyle m_borderStyle = BorderStyle::None;
    CaptionType m_captionType = CaptionType::None;
    bool m_smooth = false;
    Direction m_barDirection = Direction::Right;
    QColor m_barStartColor = Qt::blue;
    QColor m_barEndColor = Qt::blue;
    QColor m_textColor = Qt::black;
};

// Makes screen readers see a gauge as a progress bar with its value, minimum and maximum.
void installBarGaugeAccessibility();

} // namespace Veltrane
