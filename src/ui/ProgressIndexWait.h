// SPDX-License-Identifier: MIT
#pragma once

#include "log/IndexWait.h"

#include <QPointer>
#include <QWidget>

namespace Veltrane {

// Waits for the background indexer in a modal progress dialog, "Indexing drive.log", with a bar
// and Cancel.
class ProgressIndexWait final : public IndexWait {
public:
    void setOwner(QWidget *owner) { m_owner = owner; }
    bool wait(const QString &fileName, const std::function<std::optional<int>()> &poll) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace Veltrane
