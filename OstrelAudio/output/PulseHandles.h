#pragma once
// PulseHandles: every libpulse handle the audio engine holds, each wrapped once in a std::unique_ptr
// with its deleter.
//
// Deleters that talk to the server (context, stream) must run while the threaded main loop's lock is
// held or after its thread has stopped; PulseConnection arranges that.
#include <pulse/context.h>
#include <pulse/mainloop-api.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <memory>

namespace ostrel::pulse {

struct MainloopDeleter {
    void operator()(pa_threaded_mainloop *loop) const
    {
        pa_threaded_mainloop_stop(loop); // joins the loop thread; a no-op when it is not running
        pa_threaded_mainloop_free(loop);
    }
};
using MainloopPtr = std::unique_ptr<pa_threaded_mainloop, MainloopDeleter>;

struct ContextDeleter {
    void operator()(pa_context *context) const
    {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
using ContextPtr = std::unique_ptr<pa_context, ContextDeleter>;

struct StreamDeleter {
    void operator()(pa_stream *stream) const
    {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream, nullptr, nullptr);
        pa_stream_set_latency_update_callback(stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
            pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
};
using StreamPtr = std::unique_ptr<pa_stream, StreamDeleter>;

struct OperationDeleter {
    void operator()(pa_operation *operation) const { pa_operation_unref(operation); }
};
using OperationPtr = std::unique_ptr<pa_operation, OperationDeleter>;

// Drops an operation whose completion is not awaited (its callback, if any, still runs).
inline void release(pa_operation *operation)
{
    OperationPtr dropped(operation);
}

struct ProplistDeleter {
    void operator()(pa_proplist *list) const { pa_proplist_free(list); }
};
using ProplistPtr = std::unique_ptr<pa_proplist, ProplistDeleter>;

struct TimeEventDeleter {
    const pa_mainloop_api *api = nullptr;
    void operator()(pa_time_event *event) const { api->time_free(event); }
};
using TimeEventPtr = std::unique_ptr<pa_time_event, TimeEventDeleter>;

} // namespace ostrel::pulse
