/* Starts a program under the X server of $DISPLAY and prints how long it
 * took from the fork until the program's first top-level window was mapped,
 * its peak resident memory and, if asked, the processor time it used while
 * left alone afterwards.
 *
 *   map-timer [--settle MS] [--idle S] [--timeout MS] -- PROGRAM [ARG...]
 *
 * Output, one line: map_ms=... maxrss_kb=... [idle_cpu_ms=...]
 * Without a window manager every top-level window is a child of the root,
 * so watching the root's MapNotify events sees it at once.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), NULL);
    xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return atom;
}

/* The window's _NET_WM_PID, 0 when it has none. */
static pid_t window_pid(xcb_connection_t *c, xcb_window_t w, xcb_atom_t pid_atom)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, pid_atom, XCB_ATOM_CARDINAL, 0, 1), NULL);
    pid_t pid = 0;
    if (r && xcb_get_property_value_length(r) == 4)
        pid = (pid_t) * (uint32_t *)xcb_get_property_value(r);
    free(r);
    return pid;
}

/* Tells on standard error which window was taken, by its title. */
static void report_window(xcb_connection_t *c, xcb_window_t w)
{
    xcb_atom_t name = intern(c, "_NET_WM_NAME"), utf8 = intern(c, "UTF8_STRING");
    xcb_get_property_reply_t *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, utf8, 0, 256), NULL);
    int length = r ? xcb_get_property_value_length(r) : 0;
    fprintf(stderr, "map-timer: mapped window 0x%x \"%.*s\"\n", (unsigned)w, length,
            length ? (const char *)xcb_get_property_value(r) : "");
    free(r);
}

/* Waits for a top-level window of the child to be mapped; its time, or -1. */
static double wait_for_map(xcb_connection_t *c, pid_t child, xcb_atom_t pid_atom, double deadline)
{
    struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        xcb_generic_event_t *ev;
        while ((ev = xcb_poll_for_event(c))) {
            int type = ev->response_type & 0x7f;
            double at = now_ms();
            if (type == XCB_MAP_NOTIFY) {
                xcb_map_notify_event_t *m = (xcb_map_notify_event_t *)ev;
                if (!m->override_redirect && window_pid(c, m->window, pid_atom) == child) {
                    report_window(c, m->window);
                    free(ev);
                    return at;
                }
            }
            free(ev);
        }
        if (xcb_connection_has_error(c))
            return -1;
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "map-timer: the program ended before mapping a window\n");
            exit(1);
        }
        double left = deadline - now_ms();
        if (left <= 0)
            return -1;
        poll(&fd, 1, left > 50 ? 50 : (int)left + 1);
    }
}

/* Time on a processor of all threads of a running process, in milliseconds,
 * to the nanosecond (utime and stime count in clock ticks of 10 ms). */
static double process_cpu_ms(pid_t pid)
{
    char path[96];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR *tasks = opendir(path);
    if (!tasks)
        return -1;
    unsigned long long total_ns = 0;
    struct dirent *task;
    while ((task = readdir(tasks))) {
        if (task->d_name[0] == '.')
            continue;
        snprintf(path, sizeof path, "/proc/%d/task/%s/schedstat", (int)pid, task->d_name);
        FILE *f = fopen(path, "r");
        unsigned long long ns = 0;
        if (f && fscanf(f, "%llu", &ns) == 1)
            total_ns += ns;
        if (f)
            fclose(f);
    }
    closedir(tasks);
    return total_ns / 1e6;
}

static void sleep_ms(double ms)
{
    struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
    while (nanosleep(&t, &t) == -1 && errno == EINTR) {
    }
}

static void usage(void)
{
    fprintf(stderr, "usage: map-timer [--settle MS] [--idle S] [--timeout MS] -- PROGRAM [ARG...]\n");
    exit(2);
}

int main(int argc, char **argv)
{
    double settle_ms = 1000, timeout_ms = 30000;
    int idle_s = 0, i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; i += 2) {
        if (i + 1 >= argc)
            usage();
        if (!strcmp(argv[i], "--settle"))
            settle_ms = atof(argv[i + 1]);
        else if (!strcmp(argv[i], "--idle"))
            idle_s = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--timeout"))
            timeout_ms = atof(argv[i + 1]);
        else
            usage();
    }
    if (i + 1 >= argc)
        usage();
    char **program = argv + i + 1;

    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "map-timer: cannot connect to the X server\n");
        return 1;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_atom_t pid_atom = intern(c, "_NET_WM_PID");
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL)); /* the mask is in force */

    double started = now_ms();
    pid_t child = fork();
    if (child < 0) {
        perror("map-timer: fork");
        return 1;
    }
    if (child == 0) {
        close(xcb_get_file_descriptor(c));
        execvp(program[0], program);
        perror("map-timer: exec");
        _exit(127);
    }

    double mapped = wait_for_map(c, child, pid_atom, started + timeout_ms);
    double idle_cpu = -1;
    if (mapped >= 0) {
        sleep_ms(settle_ms);
        if (idle_s > 0) {
            double before = process_cpu_ms(child);
            sleep_ms(idle_s * 1000.0);
            idle_cpu = process_cpu_ms(child) - before;
        }
    }
    kill(child, SIGTERM);
    struct rusage usage = {0};
    int status;
    double give_up = now_ms() + 5000;
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (now_ms() > give_up) {
            kill(child, SIGKILL);
            give_up = 1e300;
        }
        sleep_ms(5);
    }
    xcb_disconnect(c);
    if (mapped < 0) {
        fprintf(stderr, "map-timer: no window was mapped\n");
        return 1;
    }
    printf("map_ms=%.1f maxrss_kb=%ld", mapped - started, usage.ru_maxrss);
    if (idle_s > 0)
        printf(" idle_cpu_ms=%.3f", idle_cpu);
    printf("\n");
    return 0;
}
