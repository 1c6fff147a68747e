// SPDX-License-Identifier: MIT
#include "ui/MessageBoxSink.h"

#include <QMessageBox>

namespace Veltrane {

void MessageBoxSink::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, m_owner.data());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace Veltrane
