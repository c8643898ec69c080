/*
 * Builds one ordered JSON object per event, with the frame number last given to setFrame() and the
 * event name first, and hands it to the observer, the capture and the file, whichever are set.
 */
#include "engine/base/Trace.h"

#include "engine/base/Log.h"

namespace eng {

Trace& Trace::get() {
    static Trace trace;
    return trace;
}

bool Trace::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        log::problem(path, "cannot write the trace file");
        return false;
    }
    return true;
}

void Trace::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Trace::emit(const std::string& event, const Json& fields) {
    if (!enabled()) return;
    Json line = Json::object();
    line["frame"] = frame_;
    line["event"] = event;
    // A field may not take the place of the two keys every line is read by.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it)
            if (it.key() != "frame" && it.key() != "event") line[it.key()] = it.value();
    if (observe_) observe_->push_back(line);
    if (capture_) capture_->push_back(line);
    if (file_) {
        // Invalid UTF-8 is replaced here, where the default handler would throw.
        std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), file_);
        // Flushing each line keeps the trace readable up to the last event if the process dies.
        std::fflush(file_);
    }
}

}  // namespace eng
