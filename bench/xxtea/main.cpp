// XXTEA encipher and decipher throughput over save-file sized payloads, against memcpy of the same bytes.
#include "core/tea_encryptor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Measures three operations over the same generated payload, so the cipher rates can be read
// against the rate of a plain copy. Each benchmark builds its buffers before the timed loop,
// repeats one operation inside it and reports iterations times the byte argument as its
// throughput. The key and the payload are fixed, which keeps runs comparable.
constexpr LocalStorage::XxteaKey KEY{0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

std::vector<std::uint32_t> Payload(std::int64_t bytes)
{
    std::vector<std::uint32_t> words(static_cast<std::size_t>(bytes) / 4);
    // The product's low 32 bits are kept, giving the same varied words on every run.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint32_t>(i * 2654435761u);
    return words;
}

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<std::uint32_t> source = Payload(state.range(0));
    std::vector<std::uint32_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_XxteaEncipher(benchmark::State& state)
{
    // Filled once; the loop never restores it, so no refill cost enters the timing.
    std::vector<std::uint32_t> words = Payload(state.range(0));
    for (auto _ : state) {
        LocalStorage::XxteaEncipher(words, KEY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_XxteaDecipher(benchmark::State& state)
{
    std::vector<std::uint32_t> words = Payload(state.range(0));
    for (auto _ : state) {
        LocalStorage::XxteaDecipher(words, KEY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

// Arguments are byte counts: 1024 gives 256 words, 1048576 gives 262144. Keep them multiples of 4,
// since Payload drops a remainder that SetBytesProcessed would still count.
BENCHMARK(BM_Memcpy)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_XxteaEncipher)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_XxteaDecipher)->Arg(1 << 10)->Arg(1 << 20);

BENCHMARK_MAIN();
