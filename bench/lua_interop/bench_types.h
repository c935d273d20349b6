// The host types both sides of the benchmark expose: the same objects behind our binding and the plain C API.
#pragma once

#include <cstdint>
#include <memory>

namespace bench {

// A host object that may be destroyed while Lua holds it, watched through a token.
struct Counter {
    std::int64_t Add(std::int64_t n) { return value += n; }
    std::int64_t value = 0;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

struct Base {
    virtual ~Base() = default;
    std::int64_t Accumulate(std::int64_t n) { return total += n; }
    std::int64_t total = 0;
};

struct Derived : Base {
    int extra = 0;
};

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

} // namespace bench
