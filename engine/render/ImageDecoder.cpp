/*
 * Turns PNG bytes into RGBA pixels and runs a queue of such decodes. A job passes from Queued to
 * Decoding to Done to Taken, and one mutex guards its state, the queue, the worker list and the
 * busy count. The decode itself runs with the mutex released, while the Decoding state keeps other
 * threads off the job's bytes. The same queue is emptied by workers, by decodeNext on the calling
 * thread, and by take, which pulls out a job nobody has started.
 */
#include "engine/render/ImageDecoder.h"

#include <algorithm>
#include <cstring>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

#ifdef BC_LIBPNG
#include <png.h>
#else
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace eng {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Larger images are refused before anything is allocated for them (a small damaged file can claim
// any size).
constexpr std::uint32_t kMaxSide = 8192;

// PNG stores its integers with the high byte first; the bytes 0, 0, 2, 0 give 2 × 256 = 512 on a
// machine of either byte order.
std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// Alpha is every fourth byte, from index 3. An empty vector counts as opaque, since no pixel
// contradicts it.
bool everyPixelOpaque(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

}  // namespace

bool readPngHeader(const std::uint8_t* data, std::size_t size, int* width, int* height, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return fail("not a PNG file");
    // The first chunk must be the 13-byte header.
    if (size < 8 + 8 + 13 + 4) return fail("the PNG header is cut short");
    // After the 8-byte signature come the chunk's length (offset 0), its type (4), and the width
    // (8) and height (12). The size check asked for 33 bytes, including the chunk's 4-byte
    // checksum, which is not verified here.
    const std::uint8_t* chunk = data + 8;
    if (bigEndian(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0)
        return fail("the PNG file does not start with its header");
    const std::uint32_t w = bigEndian(chunk + 8), h = bigEndian(chunk + 12);
    if (w == 0 || h == 0)
        return fail("the image is empty (" + std::to_string(w) + " × " + std::to_string(h) + ")");
    // Compared while still unsigned, so that a claimed side of 2^31 or more is refused here and
    // cannot turn negative in the casts below. The outputs are written only on success.
    if (w > kMaxSide || h > kMaxSide)
        return fail("the image is " + std::to_string(w) + " × " + std::to_string(h) + ", more than " +
                    std::to_string(kMaxSide) + " pixels a side");
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

DecodedImage decodePng(const std::vector<std::uint8_t>& file) {
    DecodedImage out;
    // The header check comes first because the pixel buffer is sized from these numbers: at the
    // limit, 8192 × 8192 × 4 bytes is 256 MiB.
    if (!readPngHeader(file.data(), file.size(), &out.width, &out.height, &out.error)) return out;
#ifdef BC_LIBPNG
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng refuses an image structure whose version field is not set, and the other fields must
    // start as zero.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        out.error = image.message;
        return out;
    }
    image.format = PNG_FORMAT_RGBA;
    // The buffer takes its size from libpng's reading and callers use out.width and out.height, so
    // the two must agree before any pixel is written.
    if (image.width != std::uint32_t(out.width) || image.height != std::uint32_t(out.height)) {
        png_image_free(&image);
        out.error = "the PNG header is read two ways";
        return out;
    }
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // Row stride 0: packed rows. Warnings (a damaged ancillary chunk) leave a good image.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) || PNG_IMAGE_FAILED(image)) {
        out.error = image.message[0] ? image.message : "damaged image data";
        // A failed read may have filled some rows; they are cleared so that an error does not come
        // with half a picture.
        out.rgba.clear();
        png_image_free(&image);
        return out;
    }
    png_image_free(&image);
    out.opaque = everyPixelOpaque(out.rgba);
#else
    // SDL_image's decoder (the web build's), one file at a time on the thread that asks.
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    // The 1 makes SDL_image close the stream, on failure too, so rw is not freed here.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!rgba) {
        out.error = IMG_GetError();
        if (out.error.empty()) out.error = "damaged image data";
        return out;
    }
    if (rgba->w != out.width || rgba->h != out.height) {
        SDL_FreeSurface(rgba);
        out.error = "the PNG header is read two ways";
        return out;
    }
    // A surface's pitch may be larger than its visible row, so rows are copied one by one into the
    // packed layout DecodedImage promises.
    const std::size_t row = std::size_t(out.width) * 4;
    out.rgba.resize(row * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(
            out.rgba.data() + row * std::size_t(y),
            static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(rgba->pitch) * std::size_t(y), row);
    SDL_FreeSurface(rgba);
    out.opaque = everyPixelOpaque(out.rgba);
#endif
    return out;
}

// ---- the workers

ImageDecoder& ImageDecoder::get() {
    static ImageDecoder decoder;
    return decoder;
}

bool ImageDecoder::available() {
#if defined(BC_LIBPNG) && !defined(__EMSCRIPTEN__)
    return true;
#else
    return false;
#endif
}

int ImageDecoder::suitableThreads() {
    int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // The cores this process may run on (taskset, containers), not all the machine has.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
    // One core gives 0 workers, three give 2, eight give 4. hardware_concurrency may return 0 when
    // it can't tell; the lower bound turns the resulting -1 into 0.
    return std::clamp(cores - 1, 0, 4);
}

void ImageDecoder::start(int threads) {
    if (!available() || threads <= 0) return;
    std::lock_guard lock(mutex_);
    if (!workers_.empty()) return;
    // An earlier stop leaves the flag set; without this reset new workers would leave at their
    // first wait.
    stopping_ = false;
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

void ImageDecoder::stop() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // The threads are moved out and joined after the lock is released: a worker needs the
        // mutex to store its result and to see stopping_, so joining under the lock would never
        // end. A second stop finds no threads and returns.
        workers.swap(workers_);
    }
    wake_.notify_all();
    for (std::thread& t : workers) t.join();
}

bool ImageDecoder::running() const {
    std::lock_guard lock(mutex_);
    return !workers_.empty() || deferred_;
}

void ImageDecoder::deferWithoutWorkers(bool on) {
    std::lock_guard lock(mutex_);
    deferred_ = on;
}

bool ImageDecoder::decodeNext() {
    std::unique_lock lock(mutex_);
    if (queue_.empty()) return false;
    decodeFront(lock);
    return true;
}

void ImageDecoder::decodeFront(std::unique_lock<std::mutex>& lock) {
    // This shared pointer keeps the job alive while the lock is released, even if its submitter
    // lets go of it meanwhile.
    std::shared_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    job->state = Job::State::Decoding;
    ++busy_;
    lock.unlock();
    DecodedImage image = decodePng(job->file);
    lock.lock();
    job->image = std::move(image);
    // The compressed bytes are released as soon as the pixels exist; a finished job may wait long
    // for its taker.
    job->file = {};
    job->state = Job::State::Done;
    --busy_;
    done_.notify_all();
}

ImageDecoder::~ImageDecoder() {
    stop();
}

std::shared_ptr<DecodeJob> ImageDecoder::submit(std::vector<std::uint8_t> file) {
    auto job = std::make_shared<Job>();
    job->file = std::move(file);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
    }
    // With no workers this wakes nobody, and the job stays queued until take or decodeNext reaches
    // it.
    wake_.notify_one();
    return job;
}

void ImageDecoder::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Tested before the queue is touched, so stop does not wait for the backlog, only for
        // decodes already under way.
        if (stopping_) return;
        decodeFront(lock);
    }
}

DecodedImage ImageDecoder::take(Job& job) {
    std::unique_lock lock(mutex_);
    if (job.state == Job::State::Queued) {
        // No worker has it: decode it here rather than wait behind the queue.
        auto it = std::find_if(queue_.begin(), queue_.end(), [&](const auto& j) { return j.get() == &job; });
        if (it != queue_.end()) queue_.erase(it);
        // Out of the queue and marked under the lock, the job can't be picked up by a worker while
        // this thread decodes it unlocked.
        job.state = Job::State::Decoding;
        lock.unlock();
        DecodedImage image = decodePng(job.file);
        lock.lock();
        job.image = std::move(image);
        job.file = {};
        job.state = Job::State::Done;
    }
    // Passes at once for a job decoded just above. Taken also ends the wait, so a job already
    // taken or dropped returns what is left in it instead of blocking forever.
    done_.wait(lock, [&] { return job.state == Job::State::Done || job.state == Job::State::Taken; });
    job.state = Job::State::Taken;
    return std::move(job.image);
}

bool ImageDecoder::finished(const Job& job) const {
    std::lock_guard lock(mutex_);
    return job.state == Job::State::Done;
}

void ImageDecoder::drop(Job& job) {
    std::lock_guard lock(mutex_);
    // A job being decoded is left to finish, as the thread decoding it is reading its bytes.
    if (job.state != Job::State::Queued) return;
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const auto& j) { return j.get() == &job; });
    if (it != queue_.end()) queue_.erase(it);
    job.state = Job::State::Taken;
    job.file = {};
}

std::size_t ImageDecoder::outstanding() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + std::size_t(busy_);
}

void ImageDecoder::waitIdle() {
    std::unique_lock lock(mutex_);
    // Without workers a queued job would never leave by itself, so only running decodes are waited
    // for then.
    done_.wait(lock, [this] { return busy_ == 0 && (queue_.empty() || workers_.empty()); });
}

}  // namespace eng
