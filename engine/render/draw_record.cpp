// Frame records: two kept and swapped, so a steady frame reuses the memory of the one before last.
#include "engine/render/draw_record.h"

#include "engine/render/camera.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// Holds one frame record being filled and one finished, and answers queries on their contents.
// Camera commands refer to draws by index, and draws refer to matrices by range, so the three
// lists only make sense within the same record. FinishFrame stamps the current record, swaps the
// two and clears the older one for reuse. Pointers and spans into the last record's lists must
// therefore not be kept across the next FinishFrame.
struct Records {
    FrameRecord current;
    FrameRecord last;
};

Records& GetRecords()
{
    static Records records;
    return records;
}

} // namespace

std::vector<std::size_t> CameraFrame::ShownDraws() const
{
    std::vector<std::size_t> shown;
    for (const RenderCommand& command : commands) {
        // Indexes are appended in command order without removing duplicates, so a draw listed by
        // two commands appears twice.
        if (command.kind == RenderCommandKind::DrawMeshes)
            shown.insert(shown.end(), command.draws.begin(), command.draws.end());
    }
    return shown;
}

const RenderCommand* CameraFrame::FindCommand(RenderCommandKind kind, std::string_view buffer) const
{
    for (const RenderCommand& command : commands) {
        // An empty buffer name matches every buffer, and the first match in execution order wins.
        if (command.kind == kind && (buffer.empty() || command.buffer == buffer))
            return &command;
    }
    return nullptr;
}

std::size_t CameraFrame::CountCommands(RenderCommandKind kind) const
{
    return static_cast<std::size_t>(
        std::count_if(commands.begin(), commands.end(), [kind](const RenderCommand& c) { return c.kind == kind; }));
}

std::span<const Matrix4x4> FrameRecord::Matrices(const DrawCall& draw) const
{
    // Comparing the count with what remains after the first matrix avoids a sum that could wrap.
    // With 10 matrices, a draw starting at 8 with a count of 3 exceeds the 2 left and gets an
    // empty span.
    if (draw.firstMatrix > matrices.size() || draw.matrixCount > matrices.size() - draw.firstMatrix)
        return {};
    return std::span<const Matrix4x4>(matrices).subspan(draw.firstMatrix, draw.matrixCount);
}

const CameraFrame* FrameRecord::ForCamera(const Camera* camera) const
{
    if (!camera)
        return nullptr;
    for (const CameraFrame& frameOfCamera : cameras) {
        if (frameOfCamera.cameraId == camera->GetInstanceID())
            return &frameOfCamera;
    }
    return nullptr;
}

std::size_t FrameRecord::CountDraws(DrawKind kind) const
{
    return static_cast<std::size_t>(
        std::count_if(draws.begin(), draws.end(), [kind](const DrawCall& draw) { return draw.kind == kind; }));
}

std::size_t FrameRecord::CountInstances() const
{
    std::size_t count = 0;
    // Counts each issued draw once, however many cameras showed it, unlike CountRendered.
    for (const DrawCall& draw : draws)
        count += draw.matrixCount;
    return count;
}

RenderedTotals FrameRecord::CountRendered() const
{
    RenderedTotals totals;
    for (const CameraFrame& camera : cameras) {
        for (const RenderCommand& command : camera.commands) {
            if (command.kind == RenderCommandKind::DrawRenderers)
                totals.batches += static_cast<std::int64_t>(command.renderers.size());
            if (command.kind != RenderCommandKind::DrawMeshes)
                continue;
            for (const std::size_t index : command.draws) {
                // An index beyond the draw list is skipped, and adds no batch either.
                if (index >= draws.size())
                    continue;
                const DrawCall& draw = draws[index];
                ++totals.batches;
                if (const Mesh* mesh = draw.mesh.Get()) {
                    const auto instances = static_cast<std::int64_t>(draw.matrixCount);
                    // Widened to 64 bits before multiplying. A 12-triangle mesh with 5 instances,
                    // shown by two cameras, adds 120 triangles but only 2 batches.
                    totals.triangles += static_cast<std::int64_t>(mesh->GetTriangleCount()) * instances;
                    totals.vertices += static_cast<std::int64_t>(mesh->GetVertexCount()) * instances;
                }
            }
        }
    }
    return totals;
}

void FrameRecord::Clear()
{
    frame = 0;
    // Clearing a vector keeps its capacity, which is what lets later frames record without
    // allocating again.
    draws.clear();
    matrices.clear();
    cameras.clear();
}

FrameRecord& DrawRecorder::Current() { return GetRecords().current; }

const FrameRecord& DrawRecorder::Last() { return GetRecords().last; }

void DrawRecorder::FinishFrame(std::int64_t frame)
{
    Records& records = GetRecords();
    // The number is set before the swap so that it travels with the finished record; afterwards
    // current holds the older frame, which has to be emptied before new draws arrive.
    records.current.frame = frame;
    std::swap(records.current, records.last);
    records.current.Clear();
}

} // namespace engine
