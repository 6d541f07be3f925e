/* Watches a rectangle of the X screen and tells when its pixels change, by the system clock.
 *   screen_watch SECONDS X Y WIDTH HEIGHT [PID...]
 * Polls the root window every 2 ms for SECONDS and prints one line per change:
 *   change TIME PREVIOUS GAP WAIT
 * TIME is CLOCK_REALTIME at the poll that saw the change and PREVIOUS that of the poll before it
 * (the change happened in between), in seconds. GAP is the longest pause between two polls since
 * the last whole second and WAIT how long the threads of the given processes (the clock, the X
 * server ...) waited for a processor in that time, both in milliseconds: together they tell a
 * change that a busy machine held up from one that came late by itself.
 * With SCREEN_WATCH_PERIOD=MS,SHIFT the measures start again every MS milliseconds counted from
 * SHIFT seconds before the epoch instead of every whole second: 864,3600 for centibeats, which
 * begin every 864 ms from midnight of UTC+1.
 * With SCREEN_WATCH_FRAMES set to a folder, the rectangle as each change left it is written there
 * too, as N.raw (N counts the changes from 1; the screen's pixel rows, bytes_per_line apart, with
 * a "WIDTH HEIGHT BYTES_PER_LINE BITS_PER_PIXEL" line in N.txt). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (double)t.tv_sec + t.tv_nsec / 1e9;
}

/* Nanoseconds that every thread of the processes has spent waiting on a run queue. */
static unsigned long long RunQueueWait(char** pids, int count)
{
    unsigned long long total = 0;
    for (int i = 0; i < count; ++i) {
        char path[600];
        snprintf(path, sizeof path, "/proc/%s/task", pids[i]);
        DIR* tasks = opendir(path);
        if (!tasks)
            continue;
        struct dirent* task;
        while ((task = readdir(tasks)) != NULL) {
            if (task->d_name[0] == '.')
                continue;
            snprintf(path, sizeof path, "/proc/%s/task/%s/schedstat", pids[i], task->d_name);
            FILE* file = fopen(path, "r");
            unsigned long long running = 0, waiting = 0;
            if (file && fscanf(file, "%llu %llu", &running, &waiting) == 2)
                total += waiting;
            if (file)
                fclose(file);
        }
        closedir(tasks);
    }
    return total;
}

/* The moments at which the measures start again: every period, from shift before the epoch. */
static double period = 1, shift = 0;

static long long Slot(double time)
{
    return (long long)((time + shift) / period); /* times after the epoch: rounded down */
}

static void SaveFrame(const char* folder, int number, const XImage* image, unsigned height)
{
    char path[600];
    snprintf(path, sizeof path, "%s/%d.raw", folder, number);
    FILE* file = fopen(path, "wb");
    if (file) {
        fwrite(image->data, (size_t)image->bytes_per_line, height, file);
        fclose(file);
    }
    snprintf(path, sizeof path, "%s/%d.txt", folder, number);
    file = fopen(path, "w");
    if (file) {
        fprintf(file, "%d %u %d %d\n", image->width, height, image->bytes_per_line,
                image->bits_per_pixel);
        fclose(file);
    }
}

int main(int argc, char** argv)
{
    if (argc < 6) {
        fprintf(stderr, "usage: %s SECONDS X Y WIDTH HEIGHT [PID...]\n", argv[0]);
        return 2;
    }
    const double seconds = atof(argv[1]);
    const int x = atoi(argv[2]), y = atoi(argv[3]);
    const unsigned width = (unsigned)atoi(argv[4]), height = (unsigned)atoi(argv[5]);
    char** pids = argv + 6;
    const int pidCount = argc - 6;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "screen_watch: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    unsigned char* last = NULL;
    const char* frames = getenv("SCREEN_WATCH_FRAMES");
    const char* periodSetting = getenv("SCREEN_WATCH_PERIOD");
    if (periodSetting && *periodSetting) {
        double ms = 0;
        if (sscanf(periodSetting, "%lf,%lf", &ms, &shift) != 2 || ms <= 0) {
            fprintf(stderr, "screen_watch: SCREEN_WATCH_PERIOD is not MS,SHIFT\n");
            return 2;
        }
        period = ms / 1000;
    }
    int changes = 0;
    const double end = Now() + seconds;
    double previous = Now(), gap = 0;
    long long slot = Slot(previous);
    unsigned long long waitBase = RunQueueWait(pids, pidCount);
    const struct timespec pause = {0, 2000000};
    for (;;) {
        XImage* image = XGetImage(display, root, x, y, width, height, AllPlanes, ZPixmap);
        const double now = Now();
        if (!image) {
            fprintf(stderr, "screen_watch: cannot read the screen\n");
            return 1;
        }
        if (now - previous > gap)
            gap = now - previous;
        if (Slot(now) != slot) {
            /* A new period: measure what happens after its start from here. */
            slot = Slot(now);
            gap = now - previous;
            waitBase = RunQueueWait(pids, pidCount);
        }
        const size_t bytes = (size_t)image->bytes_per_line * height;
        if (!last)
            last = malloc(bytes);
        else if (memcmp(image->data, last, bytes) != 0) {
            const unsigned long long waited = RunQueueWait(pids, pidCount) - waitBase;
            printf("change %.6f %.6f %.3f %.3f\n", now, previous, gap * 1000, waited / 1e6);
            fflush(stdout);
            if (frames)
                SaveFrame(frames, ++changes, image, height);
        }
        memcpy(last, image->data, bytes);
        XDestroyImage(image);
        previous = now;
        if (now >= end)
            break;
        nanosleep(&pause, NULL);
    }
    XCloseDisplay(display);
    free(last);
    return 0;
}
