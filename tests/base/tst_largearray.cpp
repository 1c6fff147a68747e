// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
#include "base/LargeArray.h"

#include <QTest>

using Veltrane::BlockPool;
using Veltrane::LargeArray;

class TestLargeArray final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Values pushed past one block and past a huge page stay as pushed, through each growth
    // and a move.
    void growingKeepsWhatWasPushed()
    {
        LargeArray<quint32> values;
        QVERIFY(values.empty());
        for (quint32 i = 0; i < 1500000; ++i) {
            values.push_back(i * 7U);
        }
        values.append(std::vector<quint32>{1, 2, 3});
        LargeArray<quint32> moved = std::move(values);
        QCOMPARE(moved.size(), std::size_t(1500003));
        QVERIFY(values.empty());
        for (std::size_t i = 0; i < 1500000; i += 9973) {
            QCOMPARE(moved[i], quint32(i * 7));
        }
        QCOMPARE(moved[1500002], 3U);
        QVERIFY(moved.heapBytes() >= moved.size() * sizeof(quint32));
    }

    // Memory let go returns to the pool and serves the next read of as much, without asking
    // the system; beyond the pool's share it goes back to the system.
    void thePoolServesTheNextRead()
    {
        auto pool = std::make_shared<BlockPool>(std::size_t(8) << 20);
        const void *first = nullptr;
        {
            LargeArray<float> column(pool);
            column.reserve(1000000);
            first = column.data();
            column.push_back(1.5F);
        }
        QCOMPARE(pool->bytesHeld(), std::size_t(4) << 20);
        LargeArray<float> again(pool);
        again.reserve(900000);
        QCOMPARE(static_cast<const void *>(again.data()), first);
        QCOMPARE(pool->bytesHeld(), std::size_t(0));
        {
            LargeArray<float> large(pool);
            large.reserve(std::size_t(3) << 20);
        }
        QCOMPARE(pool->bytesHeld(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestLargeArray)
#include "tst_largearray.moc"
