// The background job: what the window hears of a computation (progress, parts in order, the end
// with its outcome or error) comes by signal on the window thread; a cancelled job ends at the
// computation's next look at its flag; one waited for, or destroyed, sends nothing more.

#include "gui/BackgroundJob.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>

class BackgroundJobTest : public QObject {
    Q_OBJECT

private slots:
    void reportsPartsProgressAndTheEndBySignal()
    {
        BackgroundJob job;
        QSignalSpy parts(&job, &BackgroundJob::delivered);
        QSignalSpy ends(&job, &BackgroundJob::finished);
        QSignalSpy progress(&job, &BackgroundJob::progressed);
        QVERIFY(job.Start([](const BackgroundJob::Context& c) {
            for (int k = 0; k < 5; ++k) {
                c.Control().Report((k + 1) / 5.0);
                c.Deliver(k);
            }
            return RunOutcome::Done;
        }));
        QVERIFY(job.Active());
        QVERIFY(!job.Start([](const BackgroundJob::Context&) { return RunOutcome::Done; }));  // one at a time
        QVERIFY(ends.wait(10000));
        QVERIFY(!job.Active());
        QCOMPARE(job.Outcome(), RunOutcome::Done);
        QVERIFY(job.Error().empty());
        QCOMPARE(parts.size(), 5);
        for (int k = 0; k < 5; ++k)
            QCOMPARE(parts[k][0].value<QVariant>().toInt(), k);
        // Reports in quick succession may reach the window as fewer signals, the last one the end.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(job.Progress(), 1.0);
    }

    void anErrorIsTheOutcome()
    {
        BackgroundJob job;
        QSignalSpy ends(&job, &BackgroundJob::finished);
        job.Start([](const BackgroundJob::Context&) -> RunOutcome { throw std::runtime_error("coil 2: no size"); });
        QVERIFY(ends.wait(10000));
        QCOMPARE(job.Error(), std::string("coil 2: no size"));
    }

    void cancelEndsTheWorkAtItsNextLook()
    {
        BackgroundJob job;
        QSignalSpy ends(&job, &BackgroundJob::finished);
        std::atomic<bool> started{false};
        job.Start([&](const BackgroundJob::Context& c) {
            started = true;
            while (!c.Control().Cancelled())
                std::this_thread::yield();
            return RunOutcome::Cancelled;
        });
        QTRY_VERIFY(started.load());
        job.Cancel();
        QVERIFY(ends.wait(10000));
        QCOMPARE(job.Outcome(), RunOutcome::Cancelled);
        // A new computation starts clean.
        job.Start([](const BackgroundJob::Context& c) {
            return c.Control().Cancelled() ? RunOutcome::Cancelled : RunOutcome::Done;
        });
        QVERIFY(ends.wait(10000));
        QCOMPARE(job.Outcome(), RunOutcome::Done);
    }

    void waitedForItSendsNothingMore()
    {
        BackgroundJob job;
        QSignalSpy parts(&job, &BackgroundJob::delivered);
        QSignalSpy ends(&job, &BackgroundJob::finished);
        job.Start([](const BackgroundJob::Context& c) {
            c.Deliver(1);
            while (!c.Control().Cancelled())
                std::this_thread::yield();
            return RunOutcome::Cancelled;
        });
        job.CancelAndWait();
        QVERIFY(!job.Active());
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCOMPARE(ends.size(), 0);
        QCOMPARE(parts.size(), 0);
        // Destroyed while working: it stops and waits, and nothing arrives afterwards.
        auto* gone = new BackgroundJob;
        gone->Start([](const BackgroundJob::Context& c) {
            while (!c.Control().Cancelled())
                std::this_thread::yield();
            c.Deliver(2);
            return RunOutcome::Cancelled;
        });
        delete gone;
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(BackgroundJobTest)

#include "BackgroundJobTest.moc"
