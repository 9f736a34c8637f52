// SPDX-License-Identifier: MIT
// screenwatch: samples regions of the X screen until a process ends and prints each change of
// what they show, with the moments between which the change happened.
//
//   screenwatch [-p PID] [-w TIMEOUT_MS] [-i INTERVAL_MS] [-o SHOT.ppm] [-f] PROBE...
//
// PROBE is WxH+X+Y:RRGGBB:TOLERANCE:LEAST: the region holds when at least LEAST of its pixels are
// within TOLERANCE of the colour in every channel; with a leading "!", when fewer are. Samples
// every INTERVAL_MS (default 5) until PID has ended (or is a zombie), TIMEOUT_MS have passed
// (default 20000) or, with -f, every PROBE holds. With -o, the whole screen goes into SHOT.ppm the
// first time every PROBE holds.
//
// Prints one line per change, the first sample included: "EARLIEST LATEST STATE...", the
// moments in milliseconds since the epoch (as date +%s%3N) and a 0 or 1 per PROBE. The change
// came after EARLIEST (when the last sample before it was asked for) and before LATEST (when the
// first sample after it arrived): how far apart they are is how exactly the change is known.
// Ends with "end SAMPLES", exit code 0; 2 on bad arguments, 1 when the screen cannot be read.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace {

struct Probe
{
    int x, y, w, h;
    std::uint32_t colour;
    int tolerance;
    long least;
    bool fewer;
};

struct Options
{
    std::optional<pid_t> pid;
    int timeoutMs = 20000;
    int intervalMs = 5;
    std::string shot;
    bool untilAllHold = false;
    std::vector<Probe> probes;
};

[[noreturn]] void usage()
{
    std::fputs("usage: screenwatch [-p PID] [-w TIMEOUT_MS] [-i INTERVAL_MS] [-o SHOT.ppm] [-f] "
               "WxH+X+Y:RRGGBB:TOLERANCE:LEAST...\n",
        stderr);
    std::exit(2);
}

Options parseOptions(int argc, char **argv)
{
    Options options;
    int opt = 0;
    while ((opt = getopt(argc, argv, "p:w:i:o:f")) != -1) {
        switch (opt) {
        case 'p':
            options.pid = pid_t(std::atoi(optarg));
            break;
        case 'w':
            options.timeoutMs = std::atoi(optarg);
            break;
        case 'i':
            options.intervalMs = std::atoi(optarg);
            break;
        case 'o':
            options.shot = optarg;
            break;
        case 'f':
            options.untilAllHold = true;
            break;
        default:
            usage();
        }
    }
    for (int i = optind; i < argc; ++i) {
        Probe probe {};
        const char *text = argv[i];
        probe.fewer = *text == '!';
        text += probe.fewer;
        unsigned colour = 0;
        if (std::sscanf(text, "%dx%d+%d+%d:%6x:%d:%ld", &probe.w, &probe.h, &probe.x, &probe.y,
                &colour, &probe.tolerance, &probe.least)
                != 7
            || probe.w <= 0 || probe.h <= 0 || probe.x < 0 || probe.y < 0)
            usage();
        probe.colour = colour;
        options.probes.push_back(probe);
    }
    if (options.probes.empty())
        usage();
    return options;
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Whether the process has ended: gone, or a zombie its parent has not waited for yet.
bool ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] == 'Z';
}

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
using Image = std::unique_ptr<xcb_get_image_reply_t, FreeDeleter>;

// The region's pixels as 0x..RRGGBB, as a depth-24 X server (Xvfb among them) keeps them (the
// top byte unused); none when it cannot be read.
std::optional<std::vector<std::uint32_t>> readRegion(
    xcb_connection_t *connection, xcb_window_t root, int x, int y, int w, int h)
{
    const Image image(xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(x), std::int16_t(y),
            std::uint16_t(w), std::uint16_t(h), UINT32_MAX),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) != w * h * 4)
        return std::nullopt;
    const auto *data = reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(image.get()));
    return std::vector<std::uint32_t>(data, data + std::ptrdiff_t(w) * h);
}

bool near(std::uint32_t pixel, std::uint32_t colour, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = int((pixel >> shift) & 255) - int((colour >> shift) & 255);
        if (d > tolerance || -d > tolerance)
            return false;
    }
    return true;
}

struct Region
{
    int x, y, w, h;
};

// The smallest region that holds every PROBE's: read in one request, so all of a sample's PROBEs
// see the screen at one moment.
Region around(const std::vector<Probe> &probes)
{
    int left = probes[0].x, top = probes[0].y, right = left + probes[0].w,
        bottom = top + probes[0].h;
    for (const Probe &probe : probes) {
        left = std::min(left, probe.x);
        top = std::min(top, probe.y);
        right = std::max(right, probe.x + probe.w);
        bottom = std::max(bottom, probe.y + probe.h);
    }
    return { left, top, right - left, bottom - top };
}

bool holds(const Probe &probe, const Region &region, const std::vector<std::uint32_t> &pixels)
{
    long matches = 0;
    for (int y = probe.y; y < probe.y + probe.h; ++y) {
        const std::uint32_t *row = pixels.data() + std::ptrdiff_t(y - region.y) * region.w;
        for (int x = probe.x; x < probe.x + probe.w; ++x)
            matches += near(row[x - region.x], probe.colour, probe.tolerance);
    }
    return (matches >= probe.least) != probe.fewer;
}

bool writeShot(xcb_connection_t *connection, const xcb_screen_t &screen, const std::string &path)
{
    const auto pixels = readRegion(
        connection, screen.root, 0, 0, screen.width_in_pixels, screen.height_in_pixels);
    if (!pixels)
        return false;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << screen.width_in_pixels << ' ' << screen.height_in_pixels << "\n255\n";
    for (const std::uint32_t pixel : *pixels) {
        const char rgb[] = { char(pixel >> 16), char(pixel >> 8), char(pixel) };
        out.write(rgb, 3);
    }
    return bool(out);
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argc, argv);
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("screenwatch: cannot connect to the X server\n", stderr);
        return 1;
    }
    const xcb_screen_t &screen = *xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

    const Region region = around(options.probes);
    const long long start = nowMs();
    std::string last;
    long long lastAsked = 0;
    long samples = 0;
    bool shotTaken = options.shot.empty();
    for (;;) {
        const bool stop
            = (options.pid && ended(*options.pid)) || nowMs() - start > options.timeoutMs;
        const long long asked = nowMs();
        const auto pixels
            = readRegion(connection, screen.root, region.x, region.y, region.w, region.h);
        const long long arrived = nowMs();
        if (!pixels) {
            std::fputs("screenwatch: cannot read the screen\n", stderr);
            return 1;
        }
        std::string state;
        for (const Probe &probe : options.probes)
            state += holds(probe, region, *pixels) ? " 1" : " 0";
        ++samples;
        if (state != last) {
            std::printf("%lld %lld%s\n", samples == 1 ? asked : lastAsked, arrived, state.c_str());
            std::fflush(stdout);
            last = state;
        }
        lastAsked = asked;
        const bool allHold = state.find('0') == std::string::npos;
        if (allHold && !shotTaken)
            shotTaken = writeShot(connection, screen, options.shot);
        if (stop || (allHold && options.untilAllHold))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(options.intervalMs));
    }
    std::printf("end %ld\n", samples);
    xcb_disconnect(connection);
    return 0;
}
