#include "view/MapJob.h"

#include "analysis/FluxLines.h"
#include "model/data/InputError.h"

#include <algorithm>
#include <exception>
#include <utility>

GridBox MapGridBox(const MapRequest& request, bool coarse)
{
    const int step = coarse ? kCoarseFactor : 1;
    const int cols = std::max(2, request.Cols / step), rows = std::max(2, request.Rows / step);
    // The centres of the first and last of `cols` equal cells across the region.
    const double dr = (request.Shown.R1 - request.Shown.R0) / cols;
    const double dz = (request.Shown.Z1 - request.Shown.Z0) / rows;
    return {request.Shown.R0 + dr / 2,
            request.Shown.R1 - dr / 2,
            request.Shown.Z0 + dz / 2,
            request.Shown.Z1 - dz / 2,
            cols,
            rows};
}

bool FluxLinesOfView(const FieldEvaluator& field, const Region& shown, int count, const RunControl& control,
                     std::vector<std::vector<std::pair<double, double>>>& lines)
{
    // psi is the same at -r as at r: the lines are found over the r >= 0 part the view covers
    // (its image when it lies left of the axis) and drawn at -r too where the view reaches there.
    const Region& s = shown;
    double r0 = s.R0, r1 = s.R1;
    if (r1 <= 0) {
        r0 = -s.R1;
        r1 = -s.R0;
    } else if (r0 < 0) {
        r1 = std::max(r1, -r0);
        r0 = 0;
    }
    CalcRange range;
    range.Rr1 = r0;
    range.Rr2 = r1;
    range.Zr1 = s.Z0;
    range.Zr2 = s.Z1;
    FluxLinesResult result;
    try {
        result = ComputeFluxLines(field, range, count, control);
    } catch (const InputError&) {
        return true;  // no field in the view (or none to tell apart): no lines to draw
    }
    if (result.Outcome != RunOutcome::Done)
        return false;
    const bool right = s.R1 > 0, left = s.R0 < 0;
    for (const FluxContour& c : result.Contours)
        for (double side : {1.0, -1.0}) {
            if ((side > 0 && !right) || (side < 0 && !left))
                continue;
            std::vector<std::pair<double, double>> line;
            line.reserve(c.Points.size());
            for (const FluxPoint& p : c.Points)
                line.emplace_back(side * p.r, p.z);
            lines.push_back(std::move(line));
        }
    return true;
}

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
        auto stage = std::make_shared<MapStage>();
        stage->Id = id;
        stage->Error = e.what();
        deliver(std::move(stage));
    }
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
    m_pending.reset();
}

void MapJob::Ended()
{
    if (m_job.Outcome() == RunOutcome::Done && m_job.Error().empty())
        ++m_completed;
    else
        ++m_cancelled;
    StartNext();
}
