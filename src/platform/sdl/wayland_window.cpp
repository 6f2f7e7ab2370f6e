/*
 * Draws the picture into memory shared with a Wayland compositor, and tells by its frame callbacks
 * whether drawing is worthwhile. watch_wayland_frames comes first: it makes an event queue apart
 * from SDL's, to which the frame callbacks report and, after open_wayland_picture, the buffers as
 * well. A draw takes a buffer that is not busy, fills it and commits it; dispatching the queue
 * later clears the busy and callback marks. The picture must be closed before the watching stops,
 * as its objects belong to that queue.
 */
#include "wayland_window.h"

#include <SDL_syswm.h> // and SDL_VIDEO_DRIVER_WAYLAND, where SDL has the wayland driver

#if defined(INTRO_WITH_WAYLAND) && defined(SDL_VIDEO_DRIVER_WAYLAND)

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>

namespace {

// Longer than any refresh, shorter than anyone notices.
constexpr std::uint64_t unanswered_ms = 250;

// Runs from the queue's dispatch when the compositor is ready for another frame. A callback fires
// once, so it is destroyed here, and null lets ask_for_wayland_frame make the next.
void frame_done(void* data, wl_callback* callback, std::uint32_t)
{
    auto* frames = static_cast<wayland_frames*>(data);
    wl_callback_destroy(callback);
    frames->callback = nullptr;
}

constexpr wl_callback_listener frame_listener = {frame_done};

// data is the shared_buffer that make_buffer gave to the listener, so that entry must not move
// while its wl_buffer lives.
void buffer_released(void* data, wl_buffer*) { static_cast<shared_buffer*>(data)->busy = false; }

constexpr wl_buffer_listener buffer_listener = {buffer_released};

void global_added(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    if (std::strcmp(interface, wl_shm_interface.name) == 0)
        *static_cast<wl_shm**>(data) = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void global_removed(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registry_listener = {global_added, global_removed};

bool wayland_parts(SDL_Window* window, wl_display*& display, wl_surface*& surface)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    display = info.info.wl.display;
    surface = info.info.wl.surface;
    return display != nullptr && surface != nullptr;
}

// Also fit for an entry that was never made; it ends empty and not busy, so draw_on_wayland can
// pick it and make it anew.
void forget_buffer(shared_buffer& buffer)
{
    if (buffer.buffer != nullptr)
        wl_buffer_destroy(buffer.buffer);
    if (buffer.pixels != nullptr)
        munmap(buffer.pixels, buffer.bytes);
    buffer = {};
}

// A buffer of the picture's size in memory of its own, all black.
bool make_buffer(wayland_picture& picture, shared_buffer& buffer)
{
    // Four bytes a pixel without padding: 1920 by 1080 gives a pitch of 7680 and 8294400 bytes.
    const int pitch = picture.width * 4;
    buffer.bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(picture.height);
    const int fd = memfd_create("intro-picture", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    void* memory = ftruncate(fd, static_cast<off_t>(buffer.bytes)) == 0
                       ? mmap(nullptr, buffer.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (memory == MAP_FAILED) {
        close(fd);
        buffer = {};
        return false;
    }
    buffer.pixels = static_cast<std::uint8_t*>(memory); // new memory is zero: black
    wl_shm_pool* pool = wl_shm_create_pool(picture.shm, fd, static_cast<std::int32_t>(buffer.bytes));
    buffer.buffer = wl_shm_pool_create_buffer(pool, 0, picture.width, picture.height, pitch, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive and libwayland sends a copy of fd, so both can go
    // here; the mapping stays until forget_buffer.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer.buffer, &buffer_listener, &buffer);
    return true;
}

} // namespace

bool watch_wayland_frames(wayland_frames& frames, SDL_Window* window)
{
    frames = {};
    wl_surface* surface = nullptr;
    if (!wayland_parts(window, frames.display, surface))
        return false;
    frames.queue = wl_display_create_queue(frames.display);
    // Objects made through a wrapper take its queue, so the frame callbacks come to ours while
    // SDL's own surface keeps its queue.
    frames.surface = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(frames.surface), frames.queue);
    return true;
}

bool wayland_frame_wanted(wayland_frames& frames)
{
    // SDL reads the connection as it looks for events; what came for us waits here.
    wl_display_dispatch_queue_pending(frames.display, frames.queue);
    // Asked at 1000 ms and unanswered, this is true until 1249 and false from 1250; a late answer
    // clears callback and drawing resumes.
    return frames.callback == nullptr || SDL_GetTicks64() - frames.asked_at < unanswered_ms;
}

void ask_for_wayland_frame(wayland_frames& frames)
{
    // The time of the oldest unanswered request must stand: were asked_at renewed with each frame,
    // a hidden window would not reach the limit.
    if (frames.callback != nullptr)
        return;
    frames.callback = wl_surface_frame(frames.surface);
    wl_callback_add_listener(frames.callback, &frame_listener, &frames);
    frames.asked_at = SDL_GetTicks64();
}

void stop_watching_wayland_frames(wayland_frames& frames)
{
    if (frames.callback != nullptr)
        wl_callback_destroy(frames.callback);
    if (frames.surface != nullptr)
        wl_proxy_wrapper_destroy(frames.surface);
    if (frames.queue != nullptr)
        wl_event_queue_destroy(frames.queue);
    frames = {};
}

bool wayland_connection_broken(const wayland_frames& frames) { return wl_display_get_error(frames.display) != 0; }

bool open_wayland_picture(wayland_picture& picture, wayland_frames& frames)
{
    picture = {};
    auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(frames.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), frames.queue);
    wl_registry* registry = wl_display_get_registry(display);
    wl_proxy_wrapper_destroy(display);
    wl_registry_add_listener(registry, &registry_listener, &picture.shm);
    // By the end of this roundtrip the compositor has announced its globals, so a null shm means
    // that it offers none.
    wl_display_roundtrip_queue(frames.display, frames.queue);
    wl_registry_destroy(registry);
    if (picture.shm != nullptr)
        return true;
    close_wayland_picture(picture);
    return false;
}

bool draw_on_wayland(wayland_picture& picture, wayland_frames& frames, SDL_Window* window, const std::uint32_t* pixels)
{
    wl_display_dispatch_queue_pending(frames.display, frames.queue);
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window, &width, &height);
    if (width <= 0 || height <= 0)
        return false;
    // The size is built into the buffers, so a change drops them all; the plan is made from the
    // picture's size alone and survives a mere shift.
    if (width != picture.width || height != picture.height) {
        for (shared_buffer& buffer : picture.buffers)
            forget_buffer(buffer);
        picture.width = width;
        picture.height = height;
        const screen_rect place = fit_picture(width, height);
        if (place.width != picture.place.width || place.height != picture.place.height)
            plan_enlargement(picture.plan, place.width, place.height);
        picture.place = place;
    }

    // The compositor may still be reading a busy buffer. When all are busy the frame is skipped,
    // not waited for.
    shared_buffer* buffer = nullptr;
    for (shared_buffer& candidate : picture.buffers)
        if (!candidate.busy) {
            buffer = &candidate;
            break;
        }
    if (buffer == nullptr)
        return false;
    const bool new_buffer = buffer->buffer == nullptr;
    if (new_buffer && !make_buffer(picture, *buffer))
        return false;

    const screen_rect& place = picture.place;
    const int pitch = picture.width * 4;
    // Starts past the bars: with a pitch of 7680 and place at x 240, y 10, the first pixel is at
    // byte 77760.
    enlarge(picture.plan, pixels, buffer->pixels + static_cast<std::ptrdiff_t>(place.y) * pitch + place.x * 4, pitch);

    wl_surface* surface = frames.surface;
    wl_surface_attach(surface, buffer->buffer, 0, 0);
    // The other buffers already hold the bars; a new one is sent whole.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
        if (new_buffer)
            wl_surface_damage_buffer(surface, 0, 0, picture.width, picture.height);
        else
            wl_surface_damage_buffer(surface, place.x, place.y, place.width, place.height);
    } else {
        // Older surfaces count damage in their own units, not in buffer pixels, so the whole
        // surface is marked.
        wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    // The request must come before the commit, which applies it together with the buffer and the
    // damage.
    ask_for_wayland_frame(frames);
    wl_surface_commit(surface);
    buffer->busy = true;
    wl_display_flush(frames.display);
    return true;
}

void close_wayland_picture(wayland_picture& picture)
{
    for (shared_buffer& buffer : picture.buffers)
        forget_buffer(buffer);
    if (picture.shm != nullptr)
        wl_shm_destroy(picture.shm);
    picture = {};
}

#else

// With display left null, the caller draws with the GPU or on the window surface instead.
bool watch_wayland_frames(wayland_frames& frames, SDL_Window*)
{
    frames = {};
    return false;
}

bool wayland_frame_wanted(wayland_frames&) { return true; }

void ask_for_wayland_frame(wayland_frames&) {}

void stop_watching_wayland_frames(wayland_frames& frames) { frames = {}; }

bool wayland_connection_broken(const wayland_frames&) { return false; }

bool open_wayland_picture(wayland_picture& picture, wayland_frames&)
{
    picture = {};
    return false;
}

bool draw_on_wayland(wayland_picture&, wayland_frames&, SDL_Window*, const std::uint32_t*) { return false; }

void close_wayland_picture(wayland_picture& picture) { picture = {}; }

#endif
