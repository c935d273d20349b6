// Physics queries and the contact step over a field of spheres, against brute-force loops of the analytic tests
// over the same spheres.
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int SIDE = 20; // a 20 x 20 field of spheres, one every 2 units, radius 0.5

struct Field {
    std::vector<engine::Vector3> centres;
};

const Field& Spheres()
{
    static const Field field = [] {
        Field made;
        for (int x = 0; x < SIDE; ++x) {
            for (int z = 0; z < SIDE; ++z) {
                const engine::Vector3 at(2.0f * x, 0.0f, 2.0f * z);
                engine::GameObject* object = engine::GameObject::Create("sphere");
                object->GetTransform()->SetPosition(at);
                object->AddComponent<engine::SphereCollider>();
                // Every fourth one moves, so the contact step has pairs to weigh.
                if ((x + z) % 4 == 0)
                    object->AddComponent<engine::Rigidbody>();
                made.centres.push_back(at);
            }
        }
        return made;
    }();
    return field;
}

// A ray along the field's diagonal, slightly above its plane.
const engine::Ray& Diagonal()
{
    static const engine::Ray ray(engine::Vector3(-1.0f, 0.2f, -1.0f), engine::Vector3(1.0f, 0.0f, 1.0f));
    return ray;
}

void RaycastNonAlloc(benchmark::State& state)
{
    Spheres();
    std::array<engine::RaycastHit, 16> hits;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Physics::RaycastNonAlloc(Diagonal(), hits));
}

// Baseline: the textbook ray-sphere test over the same centres, nearest kept.
void AnalyticRaySpheres(benchmark::State& state)
{
    const Field& field = Spheres();
    const engine::Ray& ray = Diagonal();
    for (auto _ : state) {
        float nearest = INFINITY;
        for (const engine::Vector3& centre : field.centres) {
            const engine::Vector3 offset = ray.origin - centre;
            const float b = engine::Vector3::Dot(offset, ray.direction);
            const float c = engine::Vector3::Dot(offset, offset) - 0.25f;
            const float disc = b * b - c;
            if (disc >= 0.0f) {
                const float t = -b - std::sqrt(disc);
                if (t >= 0.0f && t < nearest)
                    nearest = t;
            }
        }
        benchmark::DoNotOptimize(nearest);
    }
}

void CapsuleCastNonAlloc(benchmark::State& state)
{
    Spheres();
    std::array<engine::RaycastHit, 16> hits;
    const engine::Ray& ray = Diagonal();
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::Physics::CapsuleCastNonAlloc(
            ray.origin, ray.origin + engine::Vector3(0, 1, 0), 0.3f, ray.direction, hits, 60.0f));
    }
}

void ContactStep(benchmark::State& state)
{
    Spheres();
    for (auto _ : state)
        engine::Engine::Step(1.0f / 60.0f);
}

// Baseline: every pair's centre distance against the radii, as the contact step's narrowest test.
void BruteForcePairs(benchmark::State& state)
{
    const Field& field = Spheres();
    for (auto _ : state) {
        int touching = 0;
        for (std::size_t i = 0; i < field.centres.size(); ++i) {
            for (std::size_t j = i + 1; j < field.centres.size(); ++j)
                touching += engine::Vector3::Distance(field.centres[i], field.centres[j]) <= 1.0f ? 1 : 0;
        }
        benchmark::DoNotOptimize(touching);
    }
}

} // namespace

BENCHMARK(AnalyticRaySpheres);
BENCHMARK(RaycastNonAlloc);
BENCHMARK(CapsuleCastNonAlloc);
BENCHMARK(BruteForcePairs);
BENCHMARK(ContactStep);

BENCHMARK_MAIN();
