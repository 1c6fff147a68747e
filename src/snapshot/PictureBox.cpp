// SPDX-License-Identifier: MIT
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
