// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Veltrane Log Player authors
// Work on threads of their own that hands finished blocks to this thread: blocks arrive in their
// lanes' order, a visitor may end the job, a new start supersedes the running one without waiting
// for it, and a worker destroyed while its work runs stops it. Run under ThreadSanitizer as well.
#include "base/BlockWorker.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using Veltrane::BlockWorker;
using Veltrane::LaneOrder;
using Veltrane::Taken;

namespace {

using Worker = BlockWorker<int>;

// Hands count blocks numbered from first, then returns.
Worker::Work numbers(int first, int count)
{
    return [first, count](Worker::Lane &lane) {
        for (int i = 0; i < count; ++i) {
            lane.hand(first + i);
        }
    };
}

// What a lane that runs until told to stop saw.
struct Endless {
    std::atomic<bool> started{false};
    std::atomic<bool> heardCancel{false};
    // Held after it heard the cancel, until the test lets it return: a start that waited for
    // it would never come back.
    std::atomic<bool> mayReturn{true};
    std::atomic<bool> returned{false};

    Worker::Work work()
    {
        return [this](Worker::Lane &lane) {
            started.store(true);
            while (!lane.cancelled()) {
                std::this_thread::yield();
            }
            heardCancel.store(true);
            while (!mayReturn.load()) {
                std::this_thread::yield();
            }
            returned.store(true);
        };
    }
};

// Takes every block of the job in, as the timer would, until it ends.
struct Taker {
    std::vector<std::pair<std::size_t, int>> blocks;
    Taken last = Taken::NoJob;
    int stopAt = -1;

    Worker::Visit visit()
    {
        return [this](std::size_t lane, int &block) {
            blocks.emplace_back(lane, block);
            return block != stopAt;
        };
    }
};

} // namespace

class TestBlockWorker final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In turn, every block of the first lane comes before any of the second, however the two
    // threads ran; as finished, every block comes once. Either way the job ends once all is in.
    void blocksArriveInTheirLanesOrder_data()
    {
        QTest::addColumn<bool>("inTurn");
        QTest::newRow("in turn") << true;
        QTest::newRow("as finished") << false;
    }

    void blocksArriveInTheirLanesOrder()
    {
        QFETCH(bool, inTurn);
        Taker taker;
        Worker worker([&] { taker.last = worker.take(taker.visit()); });
        std::vector<Worker::Work> lanes;
        lanes.push_back(numbers(0, 500));
        lanes.push_back(numbers(500, 500));
        worker.start(std::move(lanes), inTurn ? LaneOrder::InTurn : LaneOrder::AsFinished);
        QTRY_COMPARE(taker.last, Taken::Ended);
        QVERIFY(!worker.running());
        QCOMPARE(taker.blocks.size(), std::size_t(1000));
        std::vector<bool> seen(1000, false);
        for (std::size_t i = 0; i < taker.blocks.size(); ++i) {
            const auto [lane, block] = taker.blocks[i];
            QCOMPARE(lane, std::size_t(block / 500));
            if (inTurn) {
                QCOMPARE(block, int(i));
            }
            seen[std::size_t(block)] = true;
        }
        QVERIFY(std::find(seen.begin(), seen.end(), false) == seen.end());
    }

    // A budget lets the timer take a few blocks at a time; waiting for the lanes and taking
    // without one gets all at once, for the command line.
    void aBudgetTakesAtLeastOneBlock()
    {
        Taker taker;
        Worker worker([] {});
        worker.start(numbers(0, 3));
        worker.waitForLanes();
        QVERIFY(worker.lanesEnded());
        QCOMPARE(worker.take(taker.visit(), 0), Taken::Running);
        QCOMPARE(taker.blocks.size(), std::size_t(1));
        QCOMPARE(worker.take(taker.visit()), Taken::Ended);
        QCOMPARE(taker.blocks.size(), std::size_t(3));
        QCOMPARE(worker.take(taker.visit()), Taken::NoJob);
    }

    // The visitor ends the job at a block: nothing after it is taken, the lanes are told to stop.
    void theVisitorMayEndTheJob()
    {
        Taker taker;
        taker.stopAt = 10;
        Endless second;
        Worker worker([] {});
        std::vector<Worker::Work> lanes;
        lanes.push_back(numbers(0, 100));
        lanes.push_back(second.work());
        worker.start(std::move(lanes), LaneOrder::InTurn);
        QTRY_VERIFY(second.started.load());
        Taken taken = Taken::Running;
        while (taken == Taken::Running) {
            taken = worker.take(taker.visit());
        }
        QCOMPARE(taken, Taken::Stopped);
        QVERIFY(!worker.running());
        QCOMPARE(taker.blocks.size(), std::size_t(11));
        QCOMPARE(taker.blocks.back().second, 10);
        QTRY_VERIFY(second.returned.load());
        QVERIFY(second.heardCancel.load());
    }

    // A new start supersedes the running job at once: the old work hears it and stops, its
    // blocks never arrive, and the start did not wait for its thread.
    void aNewStartSupersedesTheRunningJob()
    {
        Taker taker;
        Endless old;
        old.mayReturn.store(false);
        Worker worker([&] { taker.last = worker.take(taker.visit()); });
        const quint64 first = worker.start([&old](Worker::Lane &lane) {
            old.work()(lane);
            lane.hand(-1); // too late: the job it belongs to was superseded
        });
        QTRY_VERIFY(old.started.load());
        const quint64 second = worker.start(numbers(1, 5));
        QCOMPARE(second, first + 1);
        QCOMPARE(worker.generation(), second);
        QTRY_VERIFY(old.heardCancel.load());
        QTRY_COMPARE(taker.last, Taken::Ended);
        QVERIFY(!old.returned.load()); // the start came back while the old work still ran
        old.mayReturn.store(true);
        QTRY_VERIFY(old.returned.load());
        QCoreApplication::processEvents();
        const std::vector<std::pair<std::size_t, int>> expected = {
            {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};
        QCOMPARE(taker.blocks, expected);
    }

    // A held job's lanes wait at their gate until released; a cancel lets them go without work.
    void aHeldJobWaitsForItsRelease()
    {
        Taker taker;
        Worker worker([&] { taker.last = worker.take(taker.visit()); });
        worker.holdNextJob();
        worker.start(numbers(7, 1));
        QCoreApplication::processEvents();
        QVERIFY(worker.running());
        QVERIFY(!worker.lanesEnded());
        worker.releaseJob();
        QTRY_COMPARE(taker.last, Taken::Ended);
        QCOMPARE(taker.blocks.size(), std::size_t(1));

        worker.holdNextJob();
        worker.start(numbers(8, 1));
        worker.stop();
        QVERIFY(!worker.running());
        QCOMPARE(taker.blocks.size(), std::size_t(1));
    }

    // Destroyed while its work runs, the worker stops the work and waits for it.
    void destroyedWhileRunningStopsTheWork()
    {
        Endless work;
        auto worker = std::make_unique<Worker>([] {});
        worker->start(work.work());
        QTRY_VERIFY(work.started.load());
        worker.reset();
        QVERIFY(work.heardCancel.load());
        QVERIFY(work.returned.load());
        QCoreApplication::processEvents(); // nothing of it is left to run
    }
};

QTEST_GUILESS_MAIN(TestBlockWorker)
#include "tst_blockworker.moc"
