// A TCP proxy that holds every chunk of data for a fixed time in each direction, as a long network
// path does, without limiting the rate: a delay line, not stop-and-wait. For benchmarks on loopback.
// Usage: quillmora-delay-proxy <listen port> <target port> <delay ms per direction>
// Prints "listening <port>" once it accepts connections (port 0: any free one).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::string bytes;  // empty: the sender closed its side
};

// One direction: a reader stamps each chunk with the time it may leave, a writer lets it go then.
class DelayLine {
public:
    DelayLine(int from, int to, std::chrono::milliseconds delay) : from_(from), to_(to), delay_(delay) {}

    void run() {
        std::thread writer([this] { write(); });
        std::vector<char> buffer(256 * 1024);
        while (true) {
            const ssize_t got = ::read(from_, buffer.data(), buffer.size());
            std::lock_guard lock(mutex_);
            queue_.push_back({Clock::now() + delay_, got > 0 ? std::string(buffer.data(), size_t(got)) : ""});
            wake_.notify_one();
            if (got <= 0) {
                break;
            }
        }
        writer.join();
    }

private:
    void write() {
        while (true) {
            Chunk chunk;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                chunk = std::move(queue_.front());
                queue_.pop_front();
            }
            std::this_thread::sleep_until(chunk.due);
            if (chunk.bytes.empty()) {
                ::shutdown(to_, SHUT_WR);
                return;
            }
            for (size_t sent = 0; sent < chunk.bytes.size();) {
                const ssize_t n = ::write(to_, chunk.bytes.data() + sent, chunk.bytes.size() - sent);
                if (n <= 0) {
                    ::shutdown(from_, SHUT_RD);  // the other side is gone: stop reading too
                    return;
                }
                sent += size_t(n);
            }
        }
    }

    int from_;
    int to_;
    std::chrono::milliseconds delay_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Chunk> queue_;
};

void serve(int client, int targetPort, std::chrono::milliseconds delay) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(targetPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        ::close(server);
        return;
    }
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    DelayLine up(client, server, delay);
    DelayLine down(server, client, delay);
    std::thread upThread([&] { up.run(); });
    down.run();
    upThread.join();
    ::close(client);
    ::close(server);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <listen port> <target port> <delay ms per direction>\n", argv[0]);
        return 2;
    }
    const int listenPort = std::atoi(argv[1]);
    const int targetPort = std::atoi(argv[2]);
    const std::chrono::milliseconds delay(std::atoi(argv[3]));

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(listenPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0) {
        std::perror("listen");
        return 1;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::printf("listening %d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    while (true) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        std::thread(serve, client, targetPort, delay).detach();
    }
}
