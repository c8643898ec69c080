// Decodes PNG files into RGBA pixels on worker threads, so that a scene's images decode side by side
// while the scene is built and its first frames run, instead of one after another as they are named.
//
// The texture cache hands a file's bytes over (submit) and keeps the job; whoever first needs the
// pixels waits for it (wait): a job a worker is decoding is waited for, one no worker has started
// yet is decoded at once on the calling thread. Workers only run libpng on memory they own; they
// touch no SDL state and report nothing: the error of a file that does not decode travels with the
// job, and the thread that takes the result reports it. Not started (the default), nothing is
// deferred: the cache decodes as it loads. Deferred without workers (the web page, which has no
// threads), a file is decoded where it is first needed, or by decodeNext in a frame's spare time:
// the images of hidden panels do not hold up the first frame.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

// What one file decodes to: RGBA, 8 bits a channel, rows top to bottom without padding.
struct DecodedImage {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    bool opaque = false;  // every pixel has full alpha
    std::string error;    // why it does not decode; empty when it did
};

// The size a PNG file's header gives, checked: false with the reason when the file is no PNG or its
// header is damaged or absurd. Reads nothing past `size`.
bool readPngHeader(const std::uint8_t* data, std::size_t size, int* width, int* height, std::string* error);
// Decodes a whole PNG file. Thread-safe.
DecodedImage decodePng(const std::vector<std::uint8_t>& file);

// One file's decode, shared by the texture waiting for it and the worker that runs it.
class DecodeJob {
    friend class ImageDecoder;
    enum class State { Queued, Decoding, Done, Taken };
    State state = State::Queued;
    std::vector<std::uint8_t> file;
    DecodedImage image;
};

class ImageDecoder {
public:
    using Job = DecodeJob;

    static ImageDecoder& get();
    // True in builds that can decode on worker threads.
    static bool available();

    // Starts `threads` workers (does nothing for none, where unavailable, or when already started).
    void start(int threads);
    // Finishes the decodes in progress and stops the workers. Jobs still queued stay queued: the
    // first wait for one decodes it on the waiting thread.
    void stop();
    // True while files are queued rather than decoded as they load: workers run, or decodes wait.
    bool running() const;
    // Decodes wait for their first use or for decodeNext, without workers (a build without threads).
    void deferWithoutWorkers(bool on);
    // Decodes the oldest queued file on this thread; false when none was queued.
    bool decodeNext();
    // The number of workers that suits this process: the cores it may run on less the main thread,
    // at most four (none on a single core, where a worker would only take turns with the frame).
    static int suitableThreads();

    // Queues the decode of a PNG file's bytes.
    std::shared_ptr<Job> submit(std::vector<std::uint8_t> file);
    // The decoded image, once: waits for the worker decoding it, or decodes it here.
    DecodedImage take(Job& job);
    // True once a worker has finished it (take then does not wait).
    bool finished(const Job& job) const;
    // Forgets a job nobody needs any more: a queued one is never decoded.
    void drop(Job& job);
    // Jobs queued or being decoded.
    std::size_t outstanding() const;
    // Blocks until no job is queued or being decoded by a worker (benchmarks, tests).
    void waitIdle();

    ~ImageDecoder();

private:
    ImageDecoder() = default;
    void work();
    // Takes the queue's first job (the queue not empty, `lock` held) and decodes it with the lock
    // released; holds the lock again when it returns.
    void decodeFront(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // workers: a job was queued, or stop
    std::condition_variable done_;  // waiters: a job finished
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> workers_;
    int busy_ = 0;
    bool stopping_ = false;
    bool deferred_ = false;  // deferWithoutWorkers
};

}  // namespace eng
