// Scene drawing on real numbers: re-culling 100,000 instances against testing every box, building the trees, the
// collection of visible matrices on 1 to 8 workers against a parallel memcpy of the same bytes, and the draws a
// batch issues against one draw per visible instance.
#include "bench/scene/allocation_count.h"

#include "scene/batch_mesh_material.h"
#include "scene/bsp_tree_node.h"
#include "scene/cull_method_base.h"
#include "scene/draw_job_schedule.h"
#include "scene/quadtree_node.h"
#include "scene/tree_spatials.h"

#include "core/host_service_manager.h"
#include "core/stat_service.h"

#include "engine/application.h"
#include "engine/assets/material.h"
#include "engine/assets/mesh.h"
#include "engine/game_object.h"
#include "engine/jobs/job_system.h"
#include "engine/render/camera.h"
#include "engine/render/draw_record.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_renderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using Corvane::SceneManagement::Jobs::BatchMeshMaterial;
using Corvane::SceneManagement::Jobs::DrawInstance;
using Corvane::SceneManagement::Jobs::DrawJobSchedule;
using engine::Bounds;
using engine::Vector3;

// At 316 to a row this fills 316 rows and leaves 144 boxes in a 317th.
constexpr int INSTANCES = 100000;
// 100,000 unit boxes on a 316 × 317 grid one unit apart; a 30 × 30 volume sees about 1% of them.
constexpr int GRID = 316;
constexpr float VOLUME = 30.0f;

// The volume used by the tree culls and the brute-force loop alike, so both apply the same box
// test. The cases write the box directly before each cull.
class BoxVolume final : public Corvane::SceneManagement::Culling::CullMethodBase {
public:
    Vector3 BoundsCenter() const override { return box.center; }
    bool Cull(const Bounds& bounds) const override { return Corvane::SceneManagement::Culling::BoxesTouch(box, bounds); }
    Bounds box;
};

// Where the volume stands at re-cull i. Walking, it moves one unit each time (a re-cull needs more than half a
// unit), to and fro along a diagonal; hopping, it jumps between places far apart, so every cull changes about 2% of
// the flags.
Vector3 Walking(std::int64_t i)
{
    // With a span of 276 the leg runs from 0 to 551 and is folded back at 276, so the position
    // goes from 20 to 296 and back. Re-cull 300 gives 552 - 300 + 20 = 272. The margin keeps the
    // 30-unit volume within the columns of the grid.
    const std::int64_t span = GRID - 40;
    const std::int64_t leg = i % (2 * span);
    const float along = static_cast<float>(leg < span ? leg : 2 * span - leg) + 20.0f;
    return Vector3(along, 0, along);
}

Vector3 Hopping(std::int64_t i)
{
    // Neither 97 nor 61 shares a factor with 276, so each coordinate takes 276 different values
    // before it repeats. The first places are (117, 81), (214, 142) and (35, 203). In x each hop
    // is 97 or 179 units, far more than the volume's width, so successive volumes never overlap.
    const float x = static_cast<float>((i * 97) % (GRID - 40)) + 20.0f;
    const float z = static_cast<float>((i * 61) % (GRID - 40)) + 20.0f;
    return Vector3(x, 0, z);
}

Bounds InstanceBox(int i)
{
    // The remainder is the column (x) and the quotient the row (z): instance 1000 stands at (52,
    // 0, 3). A width of 0.8 leaves a gap of 0.2 between neighbours.
    return Bounds(Vector3(static_cast<float>(i % GRID), 0, static_cast<float>(i / GRID)), Vector3(0.8f, 1, 0.8f));
}

// The re-cull needs real renderers converted into one batch schedule; built once for both trees.
struct StaticWorld {
    StaticWorld()
    {
        namespace fs = std::filesystem;
        const fs::path folder = fs::temp_directory_path() / "corvane-scene-bench";
        fs::create_directories(folder);
        // Set before the statistics service is registered, as in any host that gives the service a
        // folder to write to.
        engine::Application::SetPersistentDataPath(folder.string());
        Corvane::Common::HostServiceManager::Initialize();
        Corvane::Common::HostServiceManager::Register(std::make_shared<Corvane::Common::StatService>());
        // The same size as InstanceBox, so the renderers placed below cover the same boxes as the
        // brute-force baseline.
        mesh.SetBounds(Bounds(Vector3::Zero(), Vector3(0.8f, 1, 0.8f)));
        material.SetEnableInstancing(true);
        // Each tree gets its own full set of objects under its own root, so building one doesn't
        // touch the renderers of the other.
        for (auto* root : {&quadtreeRoot, &bspRoot}) {
            *root = engine::GameObject::Create("Static");
            for (int i = 0; i < INSTANCES; ++i) {
                engine::GameObject* object = engine::GameObject::Create("R", (*root)->GetTransform());
                object->GetTransform()->SetPosition(InstanceBox(i).center);
                object->AddComponent<engine::MeshFilter>()->SetSharedMesh(&mesh);
                object->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(&material);
            }
        }
        // The spatial components are added and built only after all the children exist under their
        // roots.
        quadtree = quadtreeRoot->AddComponent<Corvane::SceneManagement::SpatialStructure::Quadtree::QuadtreeSpatial>();
        quadtree->Build();
        bsp = bspRoot->AddComponent<Corvane::SceneManagement::SpatialStructure::BSP::BSPTreeSpatial>();
        bsp->Build();
        // Stands outside both roots, so it isn't among the objects either tree is built from.
        volume = engine::GameObject::Create("Volume")->AddComponent<BoxVolume>();
    }

    // All the renderers point at this one mesh and material, so the two must live as long as the
    // scene objects do.
    engine::Mesh mesh;
    engine::Material material;
    engine::GameObject* quadtreeRoot = nullptr;
    engine::GameObject* bspRoot = nullptr;
    Corvane::SceneManagement::SpatialStructure::SpatialAbstract* quadtree = nullptr;
    Corvane::SceneManagement::SpatialStructure::SpatialAbstract* bsp = nullptr;
    BoxVolume* volume = nullptr;
};

// Built on first use, so a run filtered to cases that don't need it skips creating the 200,000
// objects.
StaticWorld& World()
{
    static StaticWorld world;
    return world;
}

// Reads the count back from the statistics text, from the digits after the label. stoll stops at
// the first character that isn't part of the number, so later lines don't matter. Without the
// label the result is 0.
std::int64_t CullProcess()
{
    std::string lines;
    Corvane::Common::StatService::Get()->Output(lines);
    const std::string label = "Static Cull Count : ";
    const std::size_t at = lines.find(label);
    return at == std::string::npos ? 0 : std::stoll(lines.substr(at + label.size()));
}

// One body for four cases: the member pointer picks the tree and the function pointer picks the
// path of the volume.
void ReCull(benchmark::State& state, Corvane::SceneManagement::SpatialStructure::SpatialAbstract* StaticWorld::*tree,
            Vector3 (*place)(std::int64_t))
{
    StaticWorld& world = World();
    auto& spatial = *(world.*tree);
    auto* stats = Corvane::Common::StatService::Get();
    std::int64_t step = 0;
    std::int64_t visited = 0;
    for (auto _ : state) {
        // The step is advanced first, so every pass puts the volume in a new place and the cull
        // can't be skipped as unmoved.
        world.volume->box = Bounds(place(++step), Vector3(VOLUME, 10, VOLUME));
        // Cleared before each cull, so the count read afterwards belongs to this cull alone.
        stats->Set(Corvane::Common::StatService::StatName::CULL_PROCESS, 0);
        spatial.CullVisible(*world.volume);
        visited += CullProcess();
    }
    // The step equals the number of passes, so this is the mean per re-cull.
    state.counters["nodes_visited"] = benchmark::Counter(static_cast<double>(visited) / static_cast<double>(step));
    state.counters["instances"] = INSTANCES;
}

void ReCullQuadtreeWalking(benchmark::State& state) { ReCull(state, &StaticWorld::quadtree, &Walking); }
void ReCullBspWalking(benchmark::State& state) { ReCull(state, &StaticWorld::bsp, &Walking); }
void ReCullQuadtreeHopping(benchmark::State& state) { ReCull(state, &StaticWorld::quadtree, &Hopping); }
void ReCullBspHopping(benchmark::State& state) { ReCull(state, &StaticWorld::bsp, &Hopping); }

// The baseline: every instance box tested against the volume, every flag written.
void BruteForceCull(benchmark::State& state)
{
    std::vector<Bounds> boxes;
    for (int i = 0; i < INSTANCES; ++i)
        boxes.push_back(InstanceBox(i));
    // One byte per flag rather than the packed vector<bool>, so each write is a plain store.
    std::vector<unsigned char> visible(boxes.size());
    BoxVolume volume;
    std::int64_t step = 0;
    std::int64_t shown = 0;
    for (auto _ : state) {
        volume.box = Bounds(Walking(++step), Vector3(VOLUME, 10, VOLUME));
        for (std::size_t i = 0; i < boxes.size(); ++i)
            visible[i] = volume.Cull(boxes[i]);
        benchmark::DoNotOptimize(visible.data());
        // Cull returns a bool, stored as 0 or 1, so counting the ones gives the visible boxes.
        shown += std::count(visible.begin(), visible.end(), 1);
    }
    state.counters["visible"] = benchmark::Counter(static_cast<double>(shown) / static_cast<double>(step));
    state.counters["instances"] = INSTANCES;
}

// Building the tree of N instances at constant density (one per square unit).
template <typename Node>
void BuildTree(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // Rounded up so that the square grid holds every instance: 1000 instances get a side of 32, a
    // million get 1000. The spacing stays one unit, so a larger count covers a larger area instead
    // of a denser one.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    std::vector<DrawInstance> instances(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        instances[static_cast<std::size_t>(i)].Bounds =
            Bounds(Vector3(static_cast<float>(i % side), 0, static_cast<float>(i / side)), Vector3(0.8f, 1, 0.8f));
        instances[static_cast<std::size_t>(i)].Index = i;
    }
    // The schedule and the instances are made once and shared by all passes; only the tree is
    // rebuilt.
    DrawJobSchedule schedule;
    for (auto _ : state) {
        // The constructor builds the whole tree. The root goes out of scope within the pass, so
        // its destruction is timed as well.
        Node root(schedule, instances, 0);
        benchmark::DoNotOptimize(&root);
    }
    state.counters["instances"] = count;
}

// One group of 100,000 visible instances in 98 chunks: the frame's Schedule and Complete.
struct VisibleGroup {
    // The group is given the addresses of the mesh and material, which are declared before it and
    // so are constructed first.
    VisibleGroup() : group(&mesh, &material, 0, engine::ShadowCastingMode::On, true, 0)
    {
        material.SetEnableInstancing(true);
        for (int i = 0; i < INSTANCES; ++i) {
            DrawInstance instance;
            instance.World = engine::Matrix4x4::TRS(InstanceBox(i).center, engine::Quaternion(), Vector3::One());
            instance.Bounds = InstanceBox(i);
            instance.Index = i;
            // With every instance visible, each chunk has its full share of matrices to collect.
            instance.Visible = true;
            group.Instances().push_back(instance);
        }
        // Called once the list of instances is complete.
        group.Build();
    }

    // The order of these members matters: the group is made last and destroyed first, so its
    // pointers to the mesh and material stay valid throughout its life.
    engine::Mesh mesh;
    engine::Material material;
    BatchMeshMaterial group;
};

// The fully visible group, kept between the runs with different worker counts. The sparse cases
// use a group of their own, so hiding instances there doesn't affect this one.
VisibleGroup& Group()
{
    static VisibleGroup group;
    return group;
}

void CollectMatrices(benchmark::State& state)
{
    engine::JobSystem::SetWorkerCount(static_cast<int>(state.range(0)));
    VisibleGroup& visible = Group();
    visible.group.Schedule(); // warm: the workers exist and the lists have their room
    visible.group.Complete();
    // Read after the warm-up frame, so only allocations made by repeated frames count. The counter
    // covers all threads, the workers included.
    const std::uint64_t blocksBefore = scenebench::HeapBlocks();
    for (auto _ : state) {
        visible.group.Schedule();
        visible.group.Complete();
    }
    const std::uint64_t blocks = scenebench::HeapBlocks() - blocksBefore;
    state.counters["heap_blocks_per_frame"] =
        benchmark::Counter(static_cast<double>(blocks) / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(state.iterations() * INSTANCES * static_cast<std::int64_t>(sizeof(engine::Matrix4x4)));
    // A check on the work done: all instances are visible, so the sum over the chunks should be
    // 100,000.
    std::size_t collected = 0;
    for (int chunk = 0; chunk < visible.group.ChunkCount(); ++chunk)
        collected += static_cast<std::size_t>(visible.group.Chunk(chunk).GetVisibleCount());
    state.counters["matrices"] = static_cast<double>(collected);
}

// The baseline: the same 6.4 MB of matrices copied by memcpy in the same 98 chunk jobs on the same workers.
class CopyJob final : public engine::IJob {
public:
    // Holds bare pointers into vectors owned by ParallelMemcpy, which must not be resized while
    // the jobs are in use.
    CopyJob(const engine::Matrix4x4* from, engine::Matrix4x4* to, std::size_t count) : m_from(from), m_to(to), m_count(count)
    {
    }
    void Execute() override { std::memcpy(m_to, m_from, m_count * sizeof(engine::Matrix4x4)); }

private:
    const engine::Matrix4x4* m_from;
    engine::Matrix4x4* m_to;
    std::size_t m_count;
};

void ParallelMemcpy(benchmark::State& state)
{
    engine::JobSystem::SetWorkerCount(static_cast<int>(state.range(0)));
    std::vector<engine::Matrix4x4> from(INSTANCES);
    std::vector<engine::Matrix4x4> to(INSTANCES);
    std::vector<std::unique_ptr<CopyJob>> jobs;
    std::vector<std::unique_ptr<engine::JobFence>> fences;
    for (std::size_t first = 0; first < from.size(); first += BatchMeshMaterial::CHUNK_SIZE) {
        // The last chunk takes whatever is left, so the copy never runs past the end of the
        // vectors.
        const std::size_t count = std::min<std::size_t>(BatchMeshMaterial::CHUNK_SIZE, from.size() - first);
        jobs.push_back(std::make_unique<CopyJob>(&from[first], &to[first], count));
        // Each job has its own fence, reused on every pass. Holding them by pointer keeps their
        // addresses fixed while the vector grows.
        fences.push_back(std::make_unique<engine::JobFence>());
    }
    std::vector<engine::JobHandle> handles(jobs.size());
    for (auto _ : state) {
        // All jobs are scheduled before the first wait, so the workers can run them side by side.
        // Waiting for every handle ends the pass and frees the jobs and fences for the next one.
        for (std::size_t i = 0; i < jobs.size(); ++i)
            handles[i] = engine::JobSystem::Schedule(*jobs[i], *fences[i]);
        for (const engine::JobHandle& handle : handles)
            handle.Complete();
    }
    benchmark::DoNotOptimize(to.data());
    state.SetBytesProcessed(state.iterations() * INSTANCES * static_cast<std::int64_t>(sizeof(engine::Matrix4x4)));
}

// 1,000 visible instances (1%, as after a cull) spread over the group's chunks: the batch's draws against one single
// draw per instance.
struct SparseGroup : VisibleGroup {
    // The base has already built the group with everything visible; this keeps only instances 0,
    // 100, 200 and so on, 1,000 in all.
    SparseGroup()
    {
        camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        camera->SetMarkedMain(true);
        for (int i = 0; i < INSTANCES; ++i)
            group.SetVisible(i, i % 100 == 0);
        // The visible matrices are collected once here, so DrawBatched times the issuing of draws
        // and not the collection.
        group.Schedule();
        group.Complete();
    }
    engine::Camera* camera;
};

SparseGroup& Sparse()
{
    static SparseGroup group;
    return group;
}

void DrawBatched(benchmark::State& state)
{
    SparseGroup& sparse = Sparse();
    std::size_t draws = 0;
    for (auto _ : state) {
        // Without clearing, the record would grow from pass to pass and the draw count would cover
        // more than one frame.
        engine::DrawRecorder::Current().Clear();
        sparse.group.Draw();
        draws = engine::DrawRecorder::Current().draws.size();
    }
    state.counters["draw_calls"] = static_cast<double>(draws);
    // The recorder still holds the last pass, so this is the number of instances in one frame.
    state.counters["instances_drawn"] = static_cast<double>(engine::DrawRecorder::Current().CountInstances());
}

void DrawOnePerInstance(benchmark::State& state)
{
    SparseGroup& sparse = Sparse();
    std::size_t draws = 0;
    for (auto _ : state) {
        engine::DrawRecorder::Current().Clear();
        // The stride matches the visibility pattern set in SparseGroup, so exactly the 1,000
        // visible instances are drawn, one call each.
        for (int i = 0; i < INSTANCES; i += 100)
            sparse.group.DrawOneMesh(i);
        draws = engine::DrawRecorder::Current().draws.size();
    }
    state.counters["draw_calls"] = static_cast<double>(draws);
}

} // namespace

// The least of the repetitions: the machine is shared, and interference only ever adds time.
double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// The added statistic shows up only when the benchmark runs with repetitions, since it is computed
// across them.
BENCHMARK(ReCullQuadtreeWalking)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);
BENCHMARK(ReCullBspWalking)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);
BENCHMARK(ReCullQuadtreeHopping)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);
BENCHMARK(ReCullBspHopping)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);
BENCHMARK(BruteForceCull)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);
// The range with multiplier 10 gives trees of 1,000, 10,000, 100,000 and 1,000,000 instances.
BENCHMARK(BuildTree<Corvane::SceneManagement::SpatialStructure::Quadtree::QuadtreeNode>)
    ->Name("BuildQuadtree")->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildTree<Corvane::SceneManagement::SpatialStructure::BSP::BSPTreeNode>)
    ->Name("BuildBspTree")->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
// Measured by wall clock, because the work is done on worker threads and the CPU time of the
// calling thread would miss it. The baseline below uses the same worker counts and clock.
BENCHMARK(CollectMatrices)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime()
    ->ComputeStatistics("min", Least);
BENCHMARK(ParallelMemcpy)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime()
    ->ComputeStatistics("min", Least);
BENCHMARK(DrawBatched)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);
BENCHMARK(DrawOnePerInstance)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

BENCHMARK_MAIN();
