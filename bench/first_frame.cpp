// Start-up seen from the X server: starts a program and prints the milliseconds from its start to the
// first drawing into its window with the given title (DAMAGE), to the last drawing that changed what
// the window shows (its content complete: loading indicators gone, settings shown) within the idle
// time after the first frame, and the resident memory at the end of that time; then ends the program.
// Beside them the last drawing before the window first stood still for 150 ms: a start-up indicator
// turns, so that is the first page shown whole (the home screen), as against rows filling in after it.
// Nothing polls the program: the start is not slowed by the measurement on a machine with few cores.
//   first_frame TITLE IDLE_SECONDS PROGRAM [ARGS...]
//   prints "FIRST_MS COMPLETE_MS RSS_KIB PRIVATE_DIRTY_KIB PSS_KIB PAGE_MS"
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kStill = 150;  // ms without a change

// The window's name, whatever its encoding (the titles compared here are ASCII).
std::string titleOf(xcb_connection_t* x, xcb_window_t window) {
    const auto cookie = xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(x, cookie, nullptr), &free);
    if (!reply) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<size_t>(xcb_get_property_value_length(reply.get()))};
}

// KiB of one field of /proc/PID/smaps_rollup ("Rss", "Pss", "Private_Dirty"), -1 when missing.
long rollupKib(pid_t pid, const std::string& field) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    const std::string prefix = field + ":";
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: first_frame TITLE IDLE_SECONDS PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string title = argv[1];
    const int idleSeconds = std::atoi(argv[2]);
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    const auto since = [start] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    // Every new top-level window is watched from its creation, so no drawing can come before the watch.
    std::set<xcb_window_t> watched;
    xcb_window_t window = XCB_NONE;
    std::vector<uint32_t> shown;  // the window's pixels as last drawn, to tell a change from a repaint
    uint16_t width = 0;
    long firstFrame = -1;
    long settled = -1;
    long page = -1;
    const auto idleEnd = [&] {
        return start + std::chrono::milliseconds(firstFrame) + std::chrono::seconds(idleSeconds);
    };
    while (firstFrame < 0 || Clock::now() < idleEnd()) {
        if (waitpid(pid, nullptr, WNOHANG) == pid || (firstFrame < 0 && since() > 20000)) {
            std::fprintf(stderr, "%s drew no window titled \"%s\" within 20 s\n", argv[3], title.c_str());
            kill(pid, SIGKILL);
            return 1;
        }
        pollfd display{xcb_get_file_descriptor(x), POLLIN, 0};
        poll(&display, 1, 50);
        while (std::unique_ptr<xcb_generic_event_t, decltype(&free)> event{xcb_poll_for_event(x), &free}) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
                xcb_damage_create(x, xcb_generate_id(x), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                xcb_flush(x);
                watched.insert(created->window);
                continue;
            }
            if (type != damage->first_event + XCB_DAMAGE_NOTIFY) {
                continue;
            }
            const auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
            if (window == XCB_NONE && watched.count(drawn->drawable) &&
                titleOf(x, drawn->drawable) == title) {
                window = drawn->drawable;
                firstFrame = since();
                width = drawn->geometry.width;
                shown.assign(size_t(width) * drawn->geometry.height, 0);
            }
            if (drawn->drawable != window || drawn->geometry.width != width) {
                continue;
            }
            // Only the drawn rectangle is read back and compared with what was there.
            const xcb_rectangle_t area = drawn->area;
            std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
                xcb_get_image_reply(x,
                                    xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, area.x, area.y,
                                                  area.width, area.height, ~0u),
                                    nullptr),
                &free);
            if (!image || image->depth < 24 ||
                size_t(xcb_get_image_data_length(image.get())) < size_t(area.width) * area.height * 4 ||
                size_t(area.y + area.height) * width > shown.size()) {
                continue;
            }
            const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
            bool changed = false;
            for (int row = 0; row < area.height; ++row) {
                for (int column = 0; column < area.width; ++column) {
                    uint32_t& old = shown[size_t(area.y + row) * width + area.x + column];
                    const uint32_t now = pixels[size_t(row) * area.width + column] & 0xffffffu;
                    changed = changed || old != now;
                    old = now;
                }
            }
            if (changed) {
                settled = since();
            }
        }
        if (page < 0 && settled >= 0 && since() - settled >= kStill) {
            page = settled;
        }
        if (xcb_connection_has_error(x)) {
            std::fprintf(stderr, "the X connection broke\n");
            kill(pid, SIGKILL);
            return 1;
        }
    }
    // Resident size counts clean library pages shared with every other Qt program; private dirty memory
    // is the process's own, and PSS its fair share of the rest.
    const long rss = rollupKib(pid, "Rss");
    const long privateDirty = rollupKib(pid, "Private_Dirty");
    const long pss = rollupKib(pid, "Pss");
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::printf("%ld %ld %ld %ld %ld %ld\n", firstFrame, settled, rss, privateDirty, pss, page);
    return 0;
}
