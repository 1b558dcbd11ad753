/*
 * Computes the picture of a view on a background job and hands it over stage by stage, keeping at
 * most one request running and one waiting. Submit overwrites the waiting request and cancels the
 * running one; Ended then starts whatever waits. Each stage carries its request's number, so the
 * receiver can tell which view it belongs to.
 */
#include "view/MapJob.h"

#include "analysis/FluxLines.h"
#include "model/data/InputError.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The stages of one request, each delivered as it is done; Cancelled when a newer one came.
RunOutcome MapWork(const MapRequest& request, std::uint64_t id, const BackgroundJob::Context& context)
{
    const RunControl& control = context.Control();
    auto deliver = [&](std::shared_ptr<MapStage> stage) { context.Deliver(QVariant::fromValue(std::move(stage))); };
    try {
        for (bool coarse : {true, false}) {
            auto stage = std::make_shared<MapStage>();
            stage->Stage = coarse ? MapStage::Coarse : MapStage::Full;
            stage->Id = id;
            if (SampleFieldGrid(*request.Field, MapGridBox(request, coarse), control, stage->Grid) != RunOutcome::Done)
                return RunOutcome::Cancelled;
            if (request.Gradient && SampleGradientGrid(*request.Field, control, stage->Grid) != RunOutcome::Done)
                return RunOutcome::Cancelled;
            deliver(std::move(stage));
        }
        if (request.FluxLines > 0) {
            auto stage = std::make_shared<MapStage>();
            stage->Stage = MapStage::Lines;
            stage->Id = id;
            if (!FluxLinesOfView(*request.Field, request.Shown, request.FluxLines, control, stage->FluxLines))
                return RunOutcome::Cancelled;
            deliver(std::move(stage));
        }
    } catch (const std::exception& e) {
        // A failure travels the same way as a picture: a stage with no grid or lines but the
        // message in Error. Stages delivered before it stay delivered.
        auto stage = std::make_shared<MapStage>();
        stage->Id = id;
        stage->Error = e.what();
        deliver(std::move(stage));
    }
    // A cancel that arrives after the last check inside the sampling still makes the request count
    // as given up.
    return control.Cancelled() ? RunOutcome::Cancelled : RunOutcome::Done;
}

}  // namespace

MapJob::MapJob(Deliver deliver, QObject* parent) : QObject(parent), m_deliver(std::move(deliver))
{
    connect(&m_job, &BackgroundJob::delivered, this,
            [this](const QVariant& part) { m_deliver(part.value<std::shared_ptr<MapStage>>()); });
    connect(&m_job, &BackgroundJob::finished, this, &MapJob::Ended);
}

MapJob::~MapJob() { m_job.CancelAndWait(); }

std::uint64_t MapJob::Submit(MapRequest request)
{
    // With A running, B and then C submitted: C replaces B, which is counted here, and A is
    // counted in Ended once it stops as cancelled. That makes two cancelled, and C runs.
    if (m_pending)
        ++m_cancelled;  // never started
    m_pending = std::move(request);
    m_pendingId = ++m_lastId;
    if (m_job.Active())
        m_job.Cancel();  // the next one starts when it has ended
    else
        StartNext();
    return m_pendingId;
}

void MapJob::StartNext()
{
    if (!m_pending)
        return;
    const std::uint64_t id = m_pendingId;
    m_job.Start([request = std::move(*m_pending), id](const BackgroundJob::Context& context) {
        return MapWork(request, id, context);
    });
    // Moving the request out leaves the optional engaged, so it must be emptied, or Busy would
    // stay true and Ended would start it again.
    m_pending.reset();
}

void MapJob::Ended()
{
    if (m_job.Outcome() == RunOutcome::Done && m_job.Error().empty())
        ++m_completed;
    else
        ++m_cancelled;
    // The only place where a request submitted during another's work gets started.
    StartNext();
}
