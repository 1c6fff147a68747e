// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "snapshot/Module3.h"

#include <QWidget>

namespace Veltrane {

// Holds the latest captured picture. It is never shown and never takes the focus.
class PictureBox final : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(PictureBox)

    const Module3::Picture &picture() const { return m_picture; }
    void setPicture(Module3::Picture picture);

private:
    Module3::Picture m_picture;
};

} // namespace Veltrane
