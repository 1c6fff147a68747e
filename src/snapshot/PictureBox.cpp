// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "snapshot/PictureBox.h"

namespace Veltrane {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void PictureBox::setPicture(Module3::Picture picture)
{
    m_picture = std::move(picture);
}

} // namespace Veltrane
