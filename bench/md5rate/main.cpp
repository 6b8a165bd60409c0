// md5rate: the machine's MD5 throughput with the toolkit's digest, on one
// thread and on all cores, over in-memory buffers (no I/O in the figure).

#include <QCryptographicHash>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sums what the threads hash in roughly the given time and divides it by the time measured.
double bytesPerSecond(int threads, size_t piece, double seconds)
{
    constexpr size_t bufferSize = 16 << 20;
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0};
    std::vector<unsigned long long> hashed(size_t(threads), 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::vector<char> buffer(bufferSize);
            // Each thread starts from its own seed, so the buffers differ; xorshift never turns a
            // non-zero x into zero.
            unsigned x = 2463534242u + unsigned(t);
            for (char &c : buffer) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                c = char(x);
            }
            // Counted after the buffer is filled, which keeps the filling out of the timed
            // stretch.
            ++ready;
            QCryptographicHash hash(QCryptographicHash::Md5);
            size_t offset = 0;
            // Relaxed order is enough, as the flag guards no data: the joins make the counts
            // visible to the caller.
            while (!stop.load(std::memory_order_relaxed)) {
                hash.addData(QByteArrayView(buffer.data() + offset, qsizetype(piece)));
                hashed[size_t(t)] += piece;
                // The modulus is the number of valid starting points, so a piece never runs past
                // the buffer's end. With 1 MiB pieces the offset climbs to 15 MiB, then wraps to
                // one byte short of 1 MiB.
                offset = (offset + piece) % (bufferSize - piece + 1);
            }
            hash.result();
        });
    }
    while (ready < threads)
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread &w : workers)
        w.join();
    // Read after the joins, so that pieces finished after the stop flag was set count in the time
    // as well as in the bytes.
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unsigned long long total = 0;
    for (unsigned long long n : hashed)
        total += n;
    return double(total) / elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    // hardware_concurrency() may return 0 when the number is unknown.
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    size_t piece = 1 << 20;
    double seconds = 1.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--threads")
            threads = std::max(1, std::atoi(argv[i + 1]));
        else if (arg == "--piece")
            piece = size_t(std::max(64, std::atoi(argv[i + 1])));
        else if (arg == "--seconds")
            seconds = std::max(0.1, std::atof(argv[i + 1]));
    }
    // argc includes the program's name, so complete option and value pairs make it odd; an even
    // count means one lacks its partner.
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: md5rate [--threads N] [--piece BYTES] [--seconds S]\n");
        return 2;
    }

    const double single = bytesPerSecond(1, piece, seconds);
    const double parallel = bytesPerSecond(threads, piece, seconds);
    std::printf("threads %d\npiece %zu\n", threads, piece);
    std::printf("single_bytes_per_second %.0f\n", single);
    std::printf("parallel_bytes_per_second %.0f\n", parallel);
    return 0;
}
