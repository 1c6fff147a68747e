// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#pragma once

#include "base/ProgressWait.h"

#include <QPointer>
#include <QWidget>

namespace Veltrane {

// Lets the user follow long work in a modal progress dialog ("Indexing drive.log"), with a bar
// and Cancel.
class ProgressDialogWait final : public ProgressWait {
public:
    void setOwner(QWidget *owner) { m_owner = owner; }
    bool wait(const QString &what, int pollMs, int quietMs,
              const std::function<std::optional<int>()> &poll) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace Veltrane
