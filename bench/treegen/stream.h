#pragma once

#include <cstdint>
#include <cstring>

// splitmix64: turns a seed and an index into well-spread generator states.
inline uint64_t mix64(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// xoshiro256**: fast enough to fill write buffers at several GB/s per core.
class Rng
{
public:
    explicit Rng(uint64_t seed)
    {
        for (uint64_t &word : state) {
            seed = mix64(seed);
            word = seed;
        }
    }

    uint64_t next()
    {
        const uint64_t result = rotl(state[1] * 5, 7) * 9;
        const uint64_t t = state[1] << 17;
        state[2] ^= state[0];
        state[3] ^= state[1];
        state[1] ^= state[2];
        state[0] ^= state[3];
        state[2] ^= t;
        state[3] = rotl(state[3], 45);
        return result;
    }

    // Uniform in [lo, hi]; the tiny modulo bias does not matter for fixtures.
    int64_t range(int64_t lo, int64_t hi)
    {
        return lo + int64_t(next() % uint64_t(hi - lo + 1));
    }

    bool chance(double p) { return double(next() >> 11) * 0x1.0p-53 < p; }

    // Fills len bytes; consecutive calls continue the same byte stream as long
    // as every len but the last is a multiple of 8.
    void fill(char *out, size_t len)
    {
        size_t i = 0;
        for (; i + 8 <= len; i += 8) {
            const uint64_t word = next();
            std::memcpy(out + i, &word, 8);
        }
        if (i < len) {
            const uint64_t word = next();
            std::memcpy(out + i, &word, len - i);
        }
    }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t state[4];
};
